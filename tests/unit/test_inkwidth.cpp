// The widths of a varying stroke: from a stylus's pressure, and the brush tip's from the
// hand's speed and its narrowing end.
#include "shapes/InkWidth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace InkWidth;

TEST(InkWidth, PressureGoesFromAThirdToTwiceTheChosenWidth)
{
    struct Case {
        double pressure;
        int pen;
        double width;
    };
    const Case cases[] = {
        {0.0, 3, 1.0},   {1.0, 3, 6.0},   {0.4, 3, 3.0},   {0.7, 3, 4.5},
        {0.0, 10, 10.0 / 3}, {1.0, 10, 20.0}, {0.25, 6, 4.5},
        // Out of range counts as the nearer end; a width of 0 or less is one pixel.
        {-0.5, 3, 1.0},  {1.7, 3, 6.0},   {0.4, 0, 1.0},   {1.0, -4, 2.0},
        {std::numeric_limits<double>::quiet_NaN(), 5, 5.0},
        {std::numeric_limits<double>::infinity(), 5, 10.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(forPressure(c.pressure, c.pen), c.width, 1e-4) << c.pressure << " with pen " << c.pen;
}

namespace {

// A hand moving steadily right at `speed` pixels a millisecond, one event every 8 ms,
// for `events` events: the widths the brush gives.
std::vector<float> steady(double speed, int pen, int events = 120)
{
    Brush brush(pen);
    std::vector<float> widths{brush.start({0, 0}, 0)};
    for (int i = 1; i <= events; ++i)
        widths.push_back(brush.next(QPoint(int(std::lround(speed * 8 * i)), 0), 8LL * i));
    return widths;
}

} // namespace

TEST(InkWidth, TheBrushIsThinnerTheFasterTheHand)
{
    struct Case {
        double speed; // px/ms
        double part;  // of the chosen width, once the hand has kept that speed
    };
    const Case cases[] = {
        {0.125, Brush::kSlowWidth - (Brush::kSlowWidth - Brush::kFastWidth) * 0.05},
        {1.25, (Brush::kSlowWidth + Brush::kFastWidth) / 2},
        {2.5, Brush::kFastWidth},
        {6.0, Brush::kFastWidth},
    };
    for (const int pen : {3, 10})
        for (const Case &c : cases) {
            const std::vector<float> w = steady(c.speed, pen);
            EXPECT_NEAR(w.back(), c.part * pen, 0.02 * pen) << c.speed << " px/ms, pen " << pen;
            EXPECT_NEAR(w.front(), Brush::kStartWidth * pen, 1e-4);
        }
    // Faster never gives wider.
    EXPECT_GT(steady(0.3, 5).back(), steady(0.8, 5).back());
    EXPECT_GT(steady(0.8, 5).back(), steady(2.0, 5).back());
}

TEST(InkWidth, ASlowUnsteadyHandMakesNoBlobs)
{
    const int pen = 5;
    Brush brush(pen);
    float last = brush.start({100, 100}, 0);
    long long t = 0;
    int x = 100;
    // A careful hand: one-pixel jitters, events bunched in one millisecond and long
    // pauses, and at times no move at all.
    for (int i = 0; i < 400; ++i) {
        const long long dt = (i % 7 == 0) ? 0 : (i % 11 == 0) ? 900 : 12;
        t += dt;
        const int dx = (i % 5 == 0) ? 0 : (i % 2 ? 1 : -1);
        x += dx;
        const float w = brush.next(QPoint(x, 100 + (i % 3) - 1), t);
        ASSERT_TRUE(std::isfinite(w));
        EXPECT_LE(w, Brush::kSlowWidth * pen + 1e-4) << "at event " << i;
        EXPECT_GE(w, kThinnest * pen - 1e-4);
        // Never swells faster than it may per pixel travelled (at most two here).
        EXPECT_LE(w - last, Brush::kGrowPerPixel * pen * 2.25 + 1e-4) << "at event " << i;
        last = w;
    }
    // Held still for a second, the brush keeps the width it had.
    const float before = brush.next(QPoint(x + 1, 100), t + 10);
    EXPECT_EQ(brush.next(QPoint(x + 1, 100), t + 1010), before);
}

TEST(InkWidth, TheBrushNarrowsFromAFlickToAPoint)
{
    // Slow, then a quick flick: the flick's widths fall, by at most the shrink limit per
    // pixel.
    Brush brush(6);
    brush.start({0, 0}, 0);
    float w = 0;
    for (int i = 1; i <= 40; ++i)
        w = brush.next(QPoint(i, 0), 10LL * i);
    const float slow = w;
    int x = 40;
    for (int i = 1; i <= 20; ++i) {
        x += 30;
        const float next = brush.next(QPoint(x, 0), 400 + 5LL * i);
        EXPECT_LE(next, w);
        EXPECT_GE(next, w - Brush::kShrinkPerPixel * 6 * 30 - 1e-4);
        w = next;
    }
    EXPECT_LT(w, slow * 0.5);
}

TEST(InkWidth, TheEndTapersOverItsLastStretch)
{
    struct Case {
        int points;      // spaced a pixel apart along a line
        int pen;
        std::size_t first; // the first point narrowed
    };
    const Case cases[] = {
        {101, 3, 73},  // 6 widths + 10 px = 28 px from the end
        {201, 10, 131}, // 70 px
        {101, 10, 51},  // at most half of the stroke: 50 px
        {21, 10, 11},
        {2, 3, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.points);
        std::vector<QPoint> line;
        for (int i = 0; i < c.points; ++i)
            line.emplace_back(i, 0);
        std::vector<float> widths(std::size_t(c.points), float(c.pen));
        const std::vector<float> before = widths;
        ASSERT_EQ(taper(line, widths, c.pen), c.first);
        for (std::size_t i = 0; i < c.first; ++i)
            EXPECT_EQ(widths[i], before[i]);
        EXPECT_NEAR(widths.back(), kTaperEnd * c.pen, 1e-4);
        for (std::size_t i = c.first + 1; i < widths.size(); ++i)
            EXPECT_LT(widths[i], widths[i - 1]);
    }
    // Nothing to narrow on a stroke of one point, or one that never moved.
    std::vector<float> one{3};
    EXPECT_EQ(taper({{5, 5}}, one, 3), 1u);
    std::vector<float> still{3, 3, 3};
    EXPECT_EQ(taper({{5, 5}, {5, 5}, {5, 5}}, still, 3), 3u);
    EXPECT_EQ(still, (std::vector<float>{3, 3, 3}));
}
