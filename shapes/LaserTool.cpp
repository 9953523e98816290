// The laser pointer's trail: kept as timed points, drawn over the canvas by the window
// and faded by age.
#include "LaserTool.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cmath>
#include <optional>
#include <QPainter>
#include <QWidget>
#include <vector>

LaserTool::LaserTool()
{
    m_now = [] {
        static QElapsedTimer started;
        if (!started.isValid())
            started.start();
        return started.elapsed();
    };
    m_timer.setInterval(16);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        if (m_host)
            tick(*m_host);
    });
}

QRegion LaserTool::area() const
{
    if (m_areaKnown)
        return m_area;
    // The boxes are merged pairwise, round by round: adding them one by one to a band
    // that keeps growing costs the square of the trail's length.
    std::vector<QRegion> parts;
    parts.reserve(m_trail.size());
    const int pad = kDotRadius + 3;
    for (std::size_t i = 0; i < m_trail.size(); ++i) {
        const QPoint from = m_trail[i == 0 ? 0 : i - 1].at, to = m_trail[i].at;
        parts.emplace_back(QRect(from, to).normalized().adjusted(-pad, -pad, pad, pad));
    }
    while (parts.size() > 1) {
        std::size_t kept = 0;
        for (std::size_t i = 0; i < parts.size(); i += 2)
            parts[kept++] = i + 1 < parts.size() ? parts[i].united(parts[i + 1]) : std::move(parts[i]);
        parts.resize(kept);
    }
    m_area = parts.empty() ? QRegion() : std::move(parts.front());
    m_areaKnown = true;
    return m_area;
}

void LaserTool::prune()
{
    const qint64 now = m_now();
    while (!m_trail.empty() && now - m_trail.front().time >= kFadeMs) {
        m_trail.pop_front();
        m_areaKnown = false;
    }
}

void LaserTool::add(Host &host, QPoint at)
{
    m_host = &host;
    const QRegion before = area();
    m_trail.push_back({at, m_now()});
    m_areaKnown = false;
    prune();
    if (QWidget *overlay = host.overlay())
        overlay->update(before + area());
    if (!m_timer.isActive())
        m_timer.start();
}

void LaserTool::tick(Host &host)
{
    const QRegion before = area();
    prune();
    if (QWidget *overlay = host.overlay(); overlay && !before.isEmpty())
        overlay->update(before);
    if (m_trail.empty())
        m_timer.stop();
}

bool LaserTool::Press(Host &host, int x, int y)
{
    add(host, QPoint(x, y));
    // A gesture of its own, so a drag does not fall through to another tool.
    return true;
}

void LaserTool::Move(Host &host, TShiftState, int x, int y) { add(host, QPoint(x, y)); }
void LaserTool::Release(Host &host, int x, int y) { add(host, QPoint(x, y)); }
void LaserTool::Hover(Host &host, int x, int y) { add(host, QPoint(x, y)); }

void LaserTool::Leave(Host &host)
{
    const QRegion before = area();
    m_trail.clear();
    m_areaKnown = false;
    m_timer.stop();
    if (QWidget *overlay = host.overlay(); overlay && !before.isEmpty())
        overlay->update(before);
}

namespace {

// The unit normal of the step from a to b; none when the two points coincide.
std::optional<QPointF> normalOf(QPoint a, QPoint b)
{
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    if (length < 1e-9)
        return std::nullopt;
    return QPointF(-d.y() / length, d.x() / length);
}

} // namespace

void LaserTool::PaintOver(Host &, QPainter &painter, const QRect &paintArea)
{
    if (m_trail.empty() || !area().intersects(paintArea))
        return;
    const qint64 now = m_now();
    const auto strength = [&](const Mark &m) { return std::clamp(1.0 - double(now - m.time) / kFadeMs, 0.0, 1.0); };
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    // The trail is a ribbon that thins and fades towards its old end, filled piece by
    // piece as four-cornered polygons that meet edge to edge at each point. Stroking each
    // piece as a wide round-capped line looks alike but costs about ten times as much,
    // and where two caps overlap the see-through red shows darker spots.
    const std::size_t n = m_trail.size();
    // Per point, the offsets from the centre line to the ribbon's left edge for the
    // piece that ends there and the piece that starts there; the same but where the
    // trail turns back sharply, where a shared corner would twist the pieces.
    std::vector<QPointF> sideIn(n), sideOut(n);
    std::vector<std::optional<QPointF>> normals(n); // normals[i]: of the step into point i
    for (std::size_t i = 1; i < n; ++i)
        normals[i] = normalOf(m_trail[i - 1].at, m_trail[i].at);
    for (std::size_t i = 0; i < n; ++i) {
        const double half = (2 + 6 * strength(m_trail[i])) / 2;
        const std::optional<QPointF> in = normals[i], out = i + 1 < n ? normals[i + 1] : std::nullopt;
        if (in && out) {
            const QPointF sum = *in + *out;
            const double length = std::hypot(sum.x(), sum.y()); // twice the cosine of half the turn
            if (length >= 1.0) {
                // Joined at the mitre, so the ribbon keeps its width through the bend.
                sideIn[i] = sideOut[i] = sum * (2 * half / (length * length));
            } else {
                sideIn[i] = *in * half;
                sideOut[i] = *out * half;
            }
        } else if (in || out) {
            sideIn[i] = sideOut[i] = (in ? *in : *out) * half;
        }
    }
    for (std::size_t i = 1; i < n; ++i) {
        const double s = strength(m_trail[i - 1]);
        if (s <= 0 || !normals[i])
            continue;
        painter.setBrush(QColor(255, 0, 0, int(200 * s)));
        const QPointF a = m_trail[i - 1].at, b = m_trail[i].at;
        const QPointF corners[4] = {a + sideOut[i - 1], b + sideIn[i], b - sideIn[i], a - sideOut[i - 1]};
        painter.drawConvexPolygon(corners, 4);
    }
    const Mark &dot = m_trail.back();
    const double s = strength(dot);
    if (s > 0) {
        painter.setBrush(QColor(255, 40, 40, int(255 * s)));
        painter.drawEllipse(QPointF(dot.at), kDotRadius, kDotRadius);
    }
    painter.restore();
}
