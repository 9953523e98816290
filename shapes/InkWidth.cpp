// The widths of pressure strokes and brush-tip strokes, point by point.
#include "InkWidth.h"

#include <algorithm>
#include <cmath>

namespace InkWidth {

float forPressure(double pressure, int penWidth)
{
    const int pen = std::max(1, penWidth);
    // A driver that reports no number at all gets the chosen width.
    if (std::isnan(pressure))
        return float(pen);
    const double p = std::clamp(pressure, 0.0, 1.0);
    return float(pen * (kThinnest + (kWidest - kThinnest) * p));
}

Brush::Brush(int penWidth) : m_pen(std::max(1, penWidth)) {}

float Brush::start(QPoint at, long long ms)
{
    m_last = at;
    m_lastMs = ms;
    m_speed = 0;
    m_width = m_pen * kStartWidth;
    return float(m_width);
}

float Brush::next(QPoint at, long long ms)
{
    const double distance = std::hypot(double(at.x() - m_last.x()), double(at.y() - m_last.y()));
    if (distance <= 0)
        return float(m_width);
    // Events of one millisecond (or a clock that did not move) count as a millisecond
    // apart: a speed from no time at all would be endless.
    const double dt = double(std::max<long long>(1, ms - m_lastMs));
    const double follow = 1.0 - std::exp(-dt / kSpeedMs);
    m_speed += follow * (distance / dt - m_speed);
    m_last = at;
    m_lastMs = ms;
    const double fast = std::min(1.0, m_speed / kFastSpeed);
    const double target = m_pen * (kSlowWidth - (kSlowWidth - kFastWidth) * fast);
    const double grow = m_pen * kGrowPerPixel * distance, shrink = m_pen * kShrinkPerPixel * distance;
    m_width = std::clamp(target, m_width - shrink, m_width + grow);
    m_width = std::clamp(m_width, m_pen * kThinnest, m_pen * kWidest);
    return float(m_width);
}

std::size_t taper(const std::vector<QPoint> &points, std::vector<float> &widths, int penWidth)
{
    const std::size_t n = std::min(points.size(), widths.size());
    if (n < 2)
        return widths.size();
    double total = 0;
    for (std::size_t i = 1; i < n; ++i)
        total += std::hypot(double(points[i].x() - points[i - 1].x()), double(points[i].y() - points[i - 1].y()));
    const double length = std::min(std::max(1, penWidth) * kTaperWidths + kTaperPixels, total / 2);
    if (length <= 0)
        return widths.size();
    // Walked back from the end: a point `fromEnd` pixels before the last keeps the part
    // of its width that grows linearly from kTaperEnd at the end to all of it.
    std::size_t first = widths.size();
    double fromEnd = 0;
    for (std::size_t i = n; i-- > 0;) {
        if (i + 1 < n)
            fromEnd += std::hypot(double(points[i + 1].x() - points[i].x()), double(points[i + 1].y() - points[i].y()));
        if (fromEnd >= length)
            break;
        widths[i] = float(widths[i] * (kTaperEnd + (1.0 - kTaperEnd) * fromEnd / length));
        first = i;
    }
    return first;
}

} // namespace InkWidth
