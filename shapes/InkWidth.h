// How wide a freehand stroke is at each of its points when its width varies: from a
// stylus's pressure, or from the hand's speed for the simulated brush tip (笔锋).
// Pure arithmetic on points and times, no display.
#pragma once

#include <QPoint>
#include <cstddef>
#include <vector>

namespace InkWidth {

// A stroke ranges from a third of the chosen width to twice it.
constexpr double kThinnest = 1.0 / 3.0;
constexpr double kWidest = 2.0;

// The width at a point pressed this hard (0: barely touching, 1: full pressure; beyond
// either end counts as that end), linear between the two extremes, so a middling
// pressure of 0.4 gives the chosen width itself; no number at all gives that too.
float forPressure(double pressure, int penWidth);

// The brush tip for a mouse or a finger, which know no pressure: the faster the hand, the
// thinner the ink. The speed is averaged over a few tens of milliseconds, and the width
// may only change by so much per pixel travelled, so the jitter of a slow hand and the
// pauses of a careful one leave neither blobs nor knots; a pointer that stays put keeps
// its width.
class Brush {
public:
    explicit Brush(int penWidth = 1);
    // The width where the stroke starts, at time `ms` (milliseconds of any clock).
    float start(QPoint at, long long ms);
    // The width at the next point of the stroke.
    float next(QPoint at, long long ms);

    // A hand this fast (pixels per millisecond) or faster draws the thinnest line.
    static constexpr double kFastSpeed = 2.5;
    // Widths for a hand at rest and for a fast one, as parts of the chosen width.
    static constexpr double kSlowWidth = 1.25;
    static constexpr double kFastWidth = 0.45;
    static constexpr double kStartWidth = 0.8;
    // How quickly the averaged speed follows the hand.
    static constexpr double kSpeedMs = 30.0;
    // The most the width may grow, and shrink, per pixel travelled, as parts of the
    // chosen width: growing is slower, so a hand slowing down does not swell the ink.
    static constexpr double kGrowPerPixel = 0.03;
    static constexpr double kShrinkPerPixel = 0.08;

private:
    double m_pen;
    QPoint m_last;
    long long m_lastMs = 0;
    double m_speed = 0;
    double m_width = 0;
};

// The brush's end: the last stretch of the stroke narrows towards its last point, as a
// brush lifted off the paper does. Changes `widths` (one per point) in place and returns
// the index of the first point it changed (widths.size() when none).
std::size_t taper(const std::vector<QPoint> &points, std::vector<float> &widths, int penWidth);
// The tapered stretch: this many chosen widths long, plus a few pixels, and at most half
// of the stroke; its last point keeps this part of its width.
constexpr double kTaperWidths = 6.0;
constexpr double kTaperPixels = 10.0;
constexpr double kTaperEnd = 0.2;

} // namespace InkWidth
