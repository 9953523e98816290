// The touch state machine: one finger draws, a held finger opens the menu, two or
// three fingers landing together tap undo or redo, and late touches (a palm) are ignored.
#include "TouchGestures.h"

#include <QLineF>
#include <algorithm>

namespace {
double distance(const QPoint &a, const QPoint &b)
{
    return QLineF(a, b).length();
}
} // namespace

std::vector<TouchAction> TouchGestures::feed(const std::vector<TouchPoint> &points, long long now)
{
    std::vector<TouchAction> out = tick(now);
    // Downs before moves before ups, so two fingers landing in one event count as
    // landing together, whatever order the driver listed them in. A stationary point
    // did not move, whatever position came with it.
    for (TouchPoint::State state : {TouchPoint::Pressed, TouchPoint::Moved, TouchPoint::Released})
        for (const TouchPoint &p : points) {
            if (p.state != state)
                continue;
            switch (state) {
            case TouchPoint::Pressed:
                pointDown(p, now, out);
                break;
            case TouchPoint::Moved:
                pointMoved(p, out);
                break;
            case TouchPoint::Stationary:
                break;
            case TouchPoint::Released:
                pointUp(p, now, out);
                break;
            }
        }
    return out;
}

std::vector<TouchAction> TouchGestures::tick(long long now)
{
    std::vector<TouchAction> out;
    if (m_mode == Stroke && m_holdPossible && now - m_start >= kHoldMs) {
        out.push_back({TouchAction::TakeBack, m_primaryPos});
        out.push_back({TouchAction::Menu, m_primaryPos});
        m_mode = Draining;
        m_holdPossible = false;
    }
    return out;
}

std::optional<long long> TouchGestures::deadline() const
{
    if (m_mode == Stroke && m_holdPossible)
        return m_start + kHoldMs;
    return std::nullopt;
}

std::vector<TouchAction> TouchGestures::cancel()
{
    std::vector<TouchAction> out;
    if (m_mode == Stroke)
        out.push_back({TouchAction::Release, m_primaryPos});
    m_mode = Idle;
    m_down.clear();
    m_fingers.clear();
    m_primary = -1;
    m_holdPossible = false;
    return out;
}

std::vector<TouchAction> TouchGestures::takenAway(long long now)
{
    const bool freshStroke = m_mode == Stroke && now - m_start <= kSecondMs && m_primaryTravel < kSecondSlop;
    const bool freshPair = m_mode == Gesture && m_fingerCount == 2 && m_tap && now - m_start <= kTapMs;
    // A cancel with no touch of ours down belongs to a touch that went elsewhere (the
    // toolbar): it redoes nothing.
    if (!(freshStroke || freshPair))
        return cancel();
    std::vector<TouchAction> out;
    if (freshStroke)
        out.push_back({TouchAction::TakeBack, m_primaryPos});
    const QPoint at = m_primaryPos;
    cancel();
    out.push_back({TouchAction::Redo, at});
    return out;
}

std::vector<TouchAction> TouchGestures::takenUnseen(const QPoint &at)
{
    // A pen or another hand already drawing: these fingers were no tap of their own.
    if (!idle())
        return {};
    return {{TouchAction::Redo, at}};
}

void TouchGestures::pointDown(const TouchPoint &p, long long now, std::vector<TouchAction> &out)
{
    if (m_down.count(p.id))
        return; // a repeated down of a touch already known
    m_down.insert(p.id);
    switch (m_mode) {
    case Idle:
        m_mode = Stroke;
        m_start = now;
        m_primary = p.id;
        m_primaryStart = m_primaryPos = p.pos;
        m_primaryTravel = 0;
        m_holdPossible = true;
        out.push_back({TouchAction::Press, p.pos});
        break;
    case Stroke:
        if (now - m_start <= kSecondMs && m_primaryTravel < kSecondSlop) {
            out.push_back({TouchAction::TakeBack, m_primaryPos});
            m_mode = Gesture;
            m_holdPossible = false;
            m_fingers.clear();
            m_fingers[m_primary] = m_primaryStart;
            m_fingers[p.id] = p.pos;
            m_fingerCount = 2;
            m_tap = m_primaryTravel < kTapSlop;
        }
        // Otherwise a palm or a sleeve: it neither draws nor starts a gesture.
        break;
    case Gesture:
        m_fingers[p.id] = p.pos;
        ++m_fingerCount;
        break;
    case Draining:
        break;
    }
}

void TouchGestures::pointMoved(const TouchPoint &p, std::vector<TouchAction> &out)
{
    if (m_mode == Stroke && p.id == m_primary) {
        m_primaryTravel = std::max(m_primaryTravel, distance(p.pos, m_primaryStart));
        if (m_primaryTravel > kHoldSlop)
            m_holdPossible = false;
        if (p.pos != m_primaryPos) {
            m_primaryPos = p.pos;
            out.push_back({TouchAction::Move, p.pos});
        }
    } else if (m_mode == Gesture) {
        const auto f = m_fingers.find(p.id);
        if (f != m_fingers.end() && distance(p.pos, f->second) >= kTapSlop)
            m_tap = false;
    }
}

void TouchGestures::pointUp(const TouchPoint &p, long long now, std::vector<TouchAction> &out)
{
    if (!m_down.erase(p.id))
        return;
    if (m_mode == Stroke && p.id == m_primary) {
        pointMoved(p, out);
        out.push_back({TouchAction::Release, p.pos});
        m_mode = Draining;
        m_holdPossible = false;
    } else if (m_mode == Gesture) {
        pointMoved(p, out);
        if (m_down.empty()) {
            if (m_tap && now - m_start <= kTapMs) {
                if (m_fingerCount == 2)
                    out.push_back({TouchAction::Undo, p.pos});
                else if (m_fingerCount == 3)
                    out.push_back({TouchAction::Redo, p.pos});
            }
            m_mode = Draining;
        }
    }
    if (m_down.empty()) {
        m_mode = Idle;
        m_primary = -1;
        m_fingers.clear();
    }
}
