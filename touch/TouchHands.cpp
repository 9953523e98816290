// Palms and writers among a hand's touches: a contact turns into a palm the moment it is
// wide enough and stays one until it lifts; writers follow each finger on its own, and
// the only finger down, held still, opens the menu as it does for the gesture machine.
#include "TouchHands.h"

#include <QLineF>
#include <algorithm>
#include <cmath>

double TouchHands::pixelsFor(double mm, double screenPixels, double screenMm, double dpi)
{
    if (mm <= 0)
        return 0;
    if (screenMm > 0 && screenPixels > 0)
        return mm * screenPixels / screenMm;
    return mm * (dpi > 0 ? dpi : 96.0) / 25.4;
}

std::vector<TouchPoint> TouchHands::sort(const std::vector<TouchPoint> &points, long long now,
                                         std::vector<HandStep> &out, bool onPage)
{
    std::vector<HandStep> due = tick(now);
    out.insert(out.end(), due.begin(), due.end());
    if (!onPage)
        return points;
    std::vector<TouchPoint> rest;
    for (const TouchPoint &p : points) {
        const int width = int(std::lround(p.contact));
        if (const auto palm = m_palms.find(p.id); palm != m_palms.end()) {
            if (p.state == TouchPoint::Released) {
                out.push_back({HandStep::PalmUp, p.id, p.pos, width});
                m_palms.erase(palm);
            } else if (p.state == TouchPoint::Moved && (p.pos != palm->second.pos || width != palm->second.width)) {
                // A palm lying still still sends its size as it changes: the disc follows.
                palm->second = {p.pos, width};
                out.push_back({HandStep::PalmMove, p.id, p.pos, width});
            }
            continue;
        }
        if (m_ignored.count(p.id)) {
            if (p.state == TouchPoint::Released)
                m_ignored.erase(p.id);
            continue;
        }
        if (p.state != TouchPoint::Released && isPalm(p)) {
            // A touch that grows into a palm was one all along: what it began as ends
            // where it is, and the rubbing out starts.
            if (const auto w = m_writing.find(p.id); w != m_writing.end()) {
                out.push_back({HandStep::WriterUp, p.id, w->second.pos});
                m_writing.erase(w);
                if (m_hold == p.id)
                    m_hold = -1;
            } else if (m_passed.erase(p.id)) {
                rest.push_back({p.id, p.pos, TouchPoint::Released, p.contact});
            }
            m_palms[p.id] = {p.pos, width};
            out.push_back({HandStep::PalmDown, p.id, p.pos, width});
            continue;
        }
        if (m_writers && !m_passed.count(p.id)) {
            writer(p, now, out);
            continue;
        }
        if (p.state == TouchPoint::Released)
            m_passed.erase(p.id);
        else
            m_passed.insert(p.id);
        rest.push_back(p);
    }
    return rest;
}

void TouchHands::writer(const TouchPoint &p, long long now, std::vector<HandStep> &out)
{
    const auto w = m_writing.find(p.id);
    if (w == m_writing.end()) {
        // A point first seen moving is a finger whose down went elsewhere: it writes too.
        if (p.state == TouchPoint::Released)
            return;
        if (m_writing.size() >= kMaxWriters) {
            m_ignored.insert(p.id);
            return;
        }
        m_hold = m_writing.empty() && m_palms.empty() ? p.id : -1;
        m_holdSince = now;
        m_writing[p.id] = {p.pos, p.pos};
        out.push_back({HandStep::WriterDown, p.id, p.pos});
        return;
    }
    if (p.pos != w->second.pos && p.state != TouchPoint::Stationary) {
        w->second.pos = p.pos;
        out.push_back({HandStep::WriterMove, p.id, p.pos});
        if (m_hold == p.id && QLineF(p.pos, w->second.start).length() > TouchGestures::kHoldSlop)
            m_hold = -1;
    }
    if (p.state == TouchPoint::Released) {
        out.push_back({HandStep::WriterUp, p.id, p.pos});
        m_writing.erase(w);
        if (m_hold == p.id)
            m_hold = -1;
    }
}

std::vector<HandStep> TouchHands::tick(long long now)
{
    std::vector<HandStep> out;
    // A second writer that landed meanwhile makes it writing, not holding.
    if (m_hold >= 0 && m_writing.size() > 1)
        m_hold = -1;
    if (m_hold >= 0 && now - m_holdSince >= TouchGestures::kHoldMs) {
        const auto w = m_writing.find(m_hold);
        if (w != m_writing.end()) {
            out.push_back({HandStep::WriterDrop, w->first, w->second.pos});
            out.push_back({HandStep::Menu, w->first, w->second.pos});
            m_ignored.insert(w->first);
            m_writing.erase(w);
        }
        m_hold = -1;
    }
    return out;
}

std::optional<long long> TouchHands::deadline() const
{
    if (m_hold >= 0 && m_writing.size() == 1)
        return m_holdSince + TouchGestures::kHoldMs;
    return std::nullopt;
}

std::vector<HandStep> TouchHands::cancel()
{
    std::vector<HandStep> out;
    for (const auto &[id, palm] : m_palms)
        out.push_back({HandStep::PalmUp, id, palm.pos});
    for (const auto &[id, w] : m_writing)
        out.push_back({HandStep::WriterUp, id, w.pos});
    m_palms.clear();
    m_writing.clear();
    m_ignored.clear();
    m_passed.clear();
    m_hold = -1;
    return out;
}
