// Pixel rules of the raster canvas: line end pixels, rectangle coverage, the inverting
// pen, text backgrounds, and damage reporting.
#include "platform/Canvas.h"
#include "platform/DevicePixels.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace {

// Draws on small in-memory images and reads the pixels back, so each drawing rule is checked as
// exact coordinates and colours. Most tests go through a Surface, whose image starts as uniform
// kPaper; whatever differs from that colour afterwards counts as drawn. Pen, brush and font
// settings live on the canvas and apply to the calls that follow, so a test sets them before
// drawing. The damage tests then compare the drawn pixels with the region that takeDamage() hands
// over. The device pixel test needs no canvas and checks plain rectangle arithmetic against a
// table.
constexpr QRgb kPaper = 0xFF808080;

// The image must stay declared above the canvas: members are built in declaration order, and the
// canvas is given the image's address.
struct Surface {
    QImage img{64, 64, QImage::Format_RGB32};
    RasterCanvas canvas{&img};
    Surface() { img.fill(kPaper); }
    std::set<std::pair<int, int>> changed() const
    {
        // A pixel painted in exactly kPaper would not be found here, so callers have to draw in
        // another colour.
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != kPaper)
                    out.insert({x, y});
        return out;
    }
};

TEST(RasterCanvas, OnePixelLineLeavesOutItsEndPixel)
{
    struct Case { int x1, y1, x2, y2; int expected; };
    // The expected count is the larger of the two distances: from 20,20 to 10,15 the line goes 10
    // across and 5 up, so it has 10 pixels.
    const Case cases[] = {
        {10, 10, 20, 10, 10}, // horizontal: 10..19
        {10, 10, 10, 30, 20}, // vertical
        {10, 10, 20, 20, 10}, // diagonal
        {20, 20, 10, 15, 10}, // backwards, shallow
        {10, 10, 10, 10, 0},  // zero length draws nothing
    };
    for (const Case &c : cases) {
        Surface s;
        s.canvas.Pen.Width = 1;
        s.canvas.MoveTo(c.x1, c.y1);
        s.canvas.LineTo(c.x2, c.y2);
        const auto px = s.changed();
        EXPECT_EQ(int(px.size()), c.expected) << c.x1 << "," << c.y1 << "->" << c.x2 << "," << c.y2;
        EXPECT_EQ(px.count({c.x2, c.y2}), 0u);
        // With zero length the start is also the end, which must stay unpainted, so the start is
        // checked only for real lines.
        if (c.expected) {
            EXPECT_EQ(px.count({c.x1, c.y1}), 1u);
        }
        // The pen rests on the end pixel although it was not painted. A following LineTo then
        // paints it as its own first pixel, so joined lines share no pixel, which matters with an
        // inverting pen.
        EXPECT_EQ(s.canvas.PenPos(), (TPoint{c.x2, c.y2}));
    }
}

TEST(RasterCanvas, RectangleCoverage)
{
    struct Case { int width; int x1, y1, x2, y2; QRect outer; QRect hole; };
    // The right and bottom coordinates lie just outside the outline. From 10 to 30 it runs over
    // 10..29; a 3-pixel pen widens that to 9..30, 22 pixels, and leaves 12..27, 16 pixels,
    // untouched.
    const Case cases[] = {
        // 1-pixel pen: columns 10..19, rows 10..14, inside untouched.
        {1, 10, 10, 20, 15, QRect(10, 10, 10, 5), QRect(11, 11, 8, 3)},
        {1, 20, 15, 10, 10, QRect(10, 10, 10, 5), QRect(11, 11, 8, 3)}, // reversed corners
        {1, 20, 10, 10, 15, QRect(10, 10, 10, 5), QRect(11, 11, 8, 3)}, // mixed corners
        // 3-pixel pen: a band one pixel either side of the 1-pixel outline.
        {3, 10, 10, 30, 30, QRect(9, 9, 22, 22), QRect(12, 12, 16, 16)},
        {3, 30, 30, 10, 10, QRect(9, 9, 22, 22), QRect(12, 12, 16, 16)},
    };
    for (const Case &c : cases) {
        Surface s;
        s.canvas.Pen.Width = c.width;
        s.canvas.Pen.Color = clRed;
        s.canvas.Brush.SetStyle(bsClear);
        s.canvas.Rectangle(c.x1, c.y1, c.x2, c.y2);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                const bool onPen = c.outer.contains(x, y) && !c.hole.contains(x, y);
                // Comparing the two truth values catches both a missing outline pixel and a stray
                // one. ASSERT stops at the first mismatch instead of reporting thousands.
                ASSERT_EQ(s.img.pixel(x, y) == toRgb32(clRed), onPen)
                    << "width " << c.width << " at " << x << "," << y;
            }
    }
}

TEST(RasterCanvas, RectangleFillsInsideWithSolidBrushOnly)
{
    Surface solid, clear;
    for (Surface *s : {&solid, &clear}) {
        s->canvas.Brush.SetColor(clBlue);
        s->canvas.Pen.Color = clRed;
    }
    // This has to come after SetColor, which turns the brush solid again and would undo bsClear.
    clear.canvas.Brush.SetStyle(bsClear);
    solid.canvas.Rectangle(10, 10, 30, 30);
    clear.canvas.Rectangle(10, 10, 30, 30);
    EXPECT_EQ(solid.img.pixel(20, 20), toRgb32(clBlue));
    EXPECT_EQ(clear.img.pixel(20, 20), kPaper);
}

TEST(RasterCanvas, SettingBrushColourMakesItSolid)
{
    TBrush b;
    b.SetStyle(bsClear);
    b.SetColor(clBlack);
    EXPECT_EQ(b.Style(), bsSolid);
}

TEST(RasterCanvas, InvertModeTwiceRestoresPixels)
{
    for (int width : {1, 3}) {
        Surface s;
        // A gradient gives neighbouring pixels different values, so restoring one flat colour
        // would not pass. The largest value, 63 * 4 = 252, still fits in a byte.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                s.img.setPixel(x, y, qRgb(x * 4, y * 4, 77));
        const QImage before = s.img.copy();
        s.canvas.Pen.Mode = pmNot;
        s.canvas.Pen.Width = width;
        s.canvas.Brush.SetStyle(bsClear);
        s.canvas.Rectangle(5, 5, 40, 30);
        // Guards the checks below: a canvas that drew nothing would also leave the picture equal
        // to its copy.
        EXPECT_NE(s.img, before);
        // The mask flips red, green and blue and leaves alpha alone: 20,20,77 becomes 235,235,178.
        EXPECT_EQ(s.img.pixel(5, 5), before.pixel(5, 5) ^ 0x00FFFFFF);
        s.canvas.Rectangle(5, 5, 40, 30);
        EXPECT_EQ(s.img, before) << "width " << width;
        s.canvas.MoveTo(3, 50);
        s.canvas.LineTo(60, 20);
        // LineTo left the pen at 60,20, so it must go back for the second pass to cover the same
        // pixels.
        s.canvas.MoveTo(3, 50);
        s.canvas.LineTo(60, 20);
        EXPECT_EQ(s.img, before) << "line, width " << width;
    }
}

TEST(RasterCanvas, TextBackgroundFollowsBrushStyle)
{
    struct Case { TBrushStyle style; bool filled; };
    for (const Case c : {Case{bsSolid, true}, Case{bsClear, false}}) {
        Surface s;
        s.canvas.Brush.SetColor(clWhite);
        s.canvas.Brush.SetStyle(c.style);
        s.canvas.Font.Color = clRed;
        s.canvas.Font.Size = 20;
        const QString text = QStringLiteral("重点");
        s.canvas.TextOut(2, 2, text);
        const int w = s.canvas.TextWidth(text), h = s.canvas.TextHeight(text);
        // A measured box of almost no size would make the white count zero for the wrong reason.
        ASSERT_GT(w, 10);
        ASSERT_GT(h, 10);
        int white = 0, red = 0;
        for (int y = 2; y < 2 + h && y < 64; ++y)
            for (int x = 2; x < 2 + w && x < 64; ++x) {
                // Only exact matches count, so a pixel of some mixed colour adds to neither total.
                white += s.img.pixel(x, y) == 0xFFFFFFFF;
                red += s.img.pixel(x, y) == toRgb32(clRed);
            }
        EXPECT_EQ(white > 0, c.filled);
        EXPECT_GT(red, 0);
    }
}

TEST(RasterCanvas, FontPointsBecomePixelsAt96Dpi)
{
    TFont f;
    // A point is 1/72 inch, so pixels are points * 96 / 72, rounded to nearest: 28 gives 37.33, so
    // 37, and 20 gives 26.67, so 27.
    const std::pair<int, int> cases[] = {{28, 37}, {20, 27}, {40, 53}, {8, 11}, {10, 13}};
    for (auto [pt, px] : cases) {
        f.Size = pt;
        EXPECT_EQ(f.PixelHeight(), px) << pt;
    }
}

TEST(RasterCanvas, DamageCoversWhatWasDrawnAndNoMore)
{
    Surface s;
    s.canvas.Pen.Width = 3;
    s.canvas.MoveTo(10, 10);
    s.canvas.LineTo(30, 12);
    const QRegion d = s.canvas.takeDamage();
    for (const auto &p : s.changed())
        EXPECT_TRUE(d.contains(QPoint(p.first, p.second)));
    // The limits are loose on purpose: the line spans 21 columns and 3 rows before the pen's width
    // is added, and a small margin is accepted.
    EXPECT_LE(d.boundingRect().width(), 30);
    EXPECT_LE(d.boundingRect().height(), 10);
    // Taking the damage also empties it, so a second call with no drawing between reports nothing.
    EXPECT_TRUE(s.canvas.takeDamage().isEmpty());
}

// A thin line's damage must hold its first pixel whichever way it runs: drawn left or up,
// that pixel is the rectangle's far corner, not its near one.
TEST(RasterCanvas, ThinLineDamageHoldsEveryPixelItDrewInEveryDirection)
{
    const QPoint from(30, 30);
    // The last four targets are one step away, where leaving out the end pixel leaves just the
    // first one to draw.
    for (const QPoint to : {QPoint(40, 30), QPoint(20, 30), QPoint(30, 40), QPoint(30, 20), QPoint(40, 36),
                            QPoint(20, 24), QPoint(36, 20), QPoint(24, 40), QPoint(31, 30), QPoint(29, 30),
                            QPoint(30, 29), QPoint(29, 29)}) {
        SCOPED_TRACE(std::to_string(to.x()) + "," + std::to_string(to.y()));
        for (const TPenStyle style : {psSolid, psDot}) {
            Surface s;
            s.canvas.Pen.Width = 1;
            s.canvas.Pen.Style = style;
            s.canvas.MoveTo(from.x(), from.y());
            s.canvas.LineTo(to.x(), to.y());
            const QRegion d = s.canvas.takeDamage();
            // Without this the loop below would pass on an empty set, for instance if a dotted
            // line began with a gap.
            ASSERT_FALSE(s.changed().empty());
            for (const auto &p : s.changed())
                EXPECT_TRUE(d.contains(QPoint(p.first, p.second))) << "pixel " << p.first << "," << p.second;
            // A QRect built from two points includes both, so the damage may reach the unpainted
            // end pixel but not go past it.
            const QRect ends(QPoint(std::min(from.x(), to.x()), std::min(from.y(), to.y())),
                             QPoint(std::max(from.x(), to.x()), std::max(from.y(), to.y())));
            EXPECT_TRUE(ends.contains(d.boundingRect()));
        }
    }
}

// A logical rectangle in device pixels, both ways: what is put back over it must cover
// every device pixel it touches, also the partly covered ones at a ratio that is no
// whole number; what is painted into it or copied out of it is the rectangle scaled,
// as wide as its neighbours', so a capture is never a pixel wider than the rest.
TEST(DevicePixels, CoveredAndScaledRectangles)
{
    // Covered rounds the edges outward, scaled rounds position and size separately. For 1,1 sized
    // 3 by 3 at 1.5 the edges are 1.5 and 6: covered starts at 1 and is 5 wide, while scaled
    // starts at 2 with 4.5 rounded up to 5.
    const struct {
        QRect logical;
        qreal ratio;
        QRect covered, scaled;
    } cases[] = {
        {QRect(3, 5, 10, 4), 1.0, QRect(3, 5, 10, 4), QRect(3, 5, 10, 4)},
        {QRect(3, 5, 10, 4), 2.0, QRect(6, 10, 20, 8), QRect(6, 10, 20, 8)},
        {QRect(1, 1, 3, 3), 1.5, QRect(1, 1, 5, 5), QRect(2, 2, 5, 5)},
        {QRect(2, 0, 4, 2), 1.5, QRect(3, 0, 6, 3), QRect(3, 0, 6, 3)},
        {QRect(3, 5, 1, 1), 1.25, QRect(3, 6, 2, 2), QRect(4, 6, 1, 1)},
        {QRect(0, 0, 1366, 768), 1.25, QRect(0, 0, 1708, 960), QRect(0, 0, 1708, 960)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ratio);
        const QRect covered = devicePixels(c.logical, c.ratio);
        EXPECT_EQ(covered, c.covered);
        EXPECT_EQ(scaledToDevice(c.logical, c.ratio), c.scaled);
        // Every device pixel whose area meets the logical rectangle is covered.
        const QRectF exact(QPointF(c.logical.topLeft()) * c.ratio, QSizeF(c.logical.size()) * c.ratio);
        EXPECT_LE(covered.left(), std::floor(exact.left()));
        EXPECT_LE(covered.top(), std::floor(exact.top()));
        // QRect::right() is the last column inside, while QRectF::right() is the edge itself,
        // hence the + 1.
        EXPECT_GE(covered.right() + 1, std::ceil(exact.right()));
        EXPECT_GE(covered.bottom() + 1, std::ceil(exact.bottom()));
    }
}

TEST(RasterCanvas, FillClipDrawAndStretchedCopy)
{
    Surface s;
    s.canvas.Brush.SetColor(clBlack);
    s.canvas.FillRect(s.canvas.ClipRect());
    EXPECT_EQ(s.canvas.ClipRect(), (TRect{0, 0, 64, 64}));
    // The far corner shows that the clip's 64,64 is exclusive and that the fill reaches the last
    // pixel, 63,63.
    EXPECT_EQ(s.img.pixel(63, 63), 0xFF000000);

    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(qRgb(255, 0, 0));
    // One odd corner pixel shows where the picture's origin lands and that it is not flipped.
    pic.setPixel(0, 0, qRgb(0, 255, 0));
    s.canvas.Draw(10, 10, pic);
    EXPECT_EQ(s.img.pixel(10, 10), qRgb(0, 255, 0));
    EXPECT_EQ(s.img.pixel(13, 13), qRgb(255, 0, 0));

    QImage big(8, 8, QImage::Format_RGB32);
    RasterCanvas bc(&big);
    bc.CopyRect({0, 0, 8, 8}, pic, {0, 0, 4, 4}); // stretched twice
    // Each source pixel becomes a 2 by 2 block, so the green one fills 0..1 and red starts at 2.
    // Exact colours on both sides of that border rule out blending.
    EXPECT_EQ(big.pixel(1, 1), qRgb(0, 255, 0));
    EXPECT_EQ(big.pixel(2, 2), qRgb(255, 0, 0));
}

} // namespace

namespace {

TEST(RasterCanvas, ThinEllipsesStayInTheirBoxWithoutGaps)
{
    struct Case { int x1, y1, x2, y2; };
    // Very flat and very narrow boxes, reversed corners and a box of a single pixel, 20,20.
    const Case cases[] = {{2, 30, 545, 34}, {2, 30, 545, 33}, {10, 10, 12, 60}, {5, 5, 60, 50}, {60, 50, 5, 5},
                          {20, 20, 21, 21}};
    for (const Case &c : cases) {
        QImage img(600, 80, QImage::Format_RGB32);
        img.fill(kPaper);
        RasterCanvas canvas(&img);
        canvas.Pen.Width = 1;
        canvas.Brush.SetStyle(bsClear);
        canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
        // Corners are sorted first, then one is taken off the far side, because the right and
        // bottom coordinates are exclusive while QRect includes both points.
        const QRect box = QRect(QPoint(std::min(c.x1, c.x2), std::min(c.y1, c.y2)),
                                QPoint(std::max(c.x1, c.x2) - 1, std::max(c.y1, c.y2) - 1));
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != kPaper) {
                    ASSERT_TRUE(box.contains(x, y)) << "outside at " << x << "," << y;
                }
        // Every column and row of the box holds part of the outline, and the four
        // extreme sides are reached.
        for (int x = box.left(); x <= box.right(); ++x) {
            bool any = false;
            for (int y = box.top(); y <= box.bottom(); ++y)
                any |= img.pixel(x, y) != kPaper;
            ASSERT_TRUE(any) << "gap in column " << x;
        }
        for (int y = box.top(); y <= box.bottom(); ++y) {
            bool any = false;
            for (int x = box.left(); x <= box.right(); ++x)
                any |= img.pixel(x, y) != kPaper;
            ASSERT_TRUE(any) << "gap in row " << y;
        }
        // Drawn twice with the inverting pen, it is gone.
        canvas.Pen.Mode = pmNot;
        // Taken with the outline already drawn, so the inverting passes run over painted pixels as
        // well as paper.
        QImage before = img.copy();
        canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
        canvas.Ellipse(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(img, before);
    }
}

} // namespace
