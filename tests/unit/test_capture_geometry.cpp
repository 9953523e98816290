// Capture rectangles, capture file names, handle zones, drag modes and resize steps.
#include "capture/CaptureGeometry.h"

#include <gtest/gtest.h>
#include <set>

using namespace CaptureGeometry;

namespace {

// The drag state a press with `mode` at (grabX, grabY) on a panel with `start` bounds sets up.
DragState grabbed(int mode, int grabX, int grabY, const PanelBounds &start)
{
    DragState d;
    d.GrabX = grabX;
    d.GrabY = grabY;
    d.start = start;
    d.DragMode = mode;
    return d;
}

TEST(CaptureRect, NormalisedFromEveryDirectionWithNaturalSize)
{
    struct Case { TPoint a, b; TRect framed; int w, h; bool empty; };
    const Case cases[] = {
        {{100, 100}, {300, 200}, {100, 100, 300, 200}, 199, 99, false},
        {{300, 200}, {100, 100}, {100, 100, 300, 200}, 199, 99, false}, // up and left
        {{300, 100}, {100, 200}, {100, 100, 300, 200}, 199, 99, false}, // down and left
        {{100, 200}, {300, 100}, {100, 100, 300, 200}, 199, 99, false}, // up and right
        {{50, 60}, {52, 62}, {50, 60, 52, 62}, 1, 1, false},             // smallest panel
        {{50, 60}, {50, 60}, {50, 60, 50, 60}, -1, -1, true},            // a click
        {{50, 60}, {51, 160}, {50, 60, 51, 160}, 0, 99, true},           // one pixel wide
        {{50, 60}, {250, 61}, {50, 60, 250, 61}, 199, 0, true},          // one pixel high
        {{-10, -5}, {10, 5}, {-10, -5, 10, 5}, 19, 9, false},
    };
    for (const Case &c : cases) {
        const TRect r = framedRect(c.a, c.b);
        EXPECT_EQ(r, c.framed) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        EXPECT_EQ(captureWidth(r), c.w);
        EXPECT_EQ(captureHeight(r), c.h);
        EXPECT_EQ(isEmptyCapture(r), c.empty);
    }
}

TEST(CaptureFiles, FourDigitNamesThenUnpadded)
{
    const std::pair<int, const char *> cases[] = {
        {1, "0001.bmp"}, {9, "0009.bmp"}, {10, "0010.bmp"}, {99, "0099.bmp"}, {100, "0100.bmp"},
        {999, "0999.bmp"}, {1000, "1000.bmp"}, {12345, "12345.bmp"},
    };
    for (const auto &[n, name] : cases)
        EXPECT_EQ(captureFileName(n), QString::fromLatin1(name)) << n;
}

TEST(CaptureFiles, ExistingNumbersAreSkipped)
{
    struct Case { int last; std::set<int> taken; int expected; };
    const Case cases[] = {
        {0, {}, 1},
        {0, {1}, 2},
        {0, {1, 2, 3}, 4},
        {0, {2, 3}, 1},       // gaps are used
        {1, {2, 4}, 3},
        {3, {1, 2}, 4},       // numbers below the count are never revisited
        {999, {1000}, 1001},
    };
    for (const Case &c : cases) {
        const int n = nextFreeNumber(c.last, [&](int k) { return c.taken.count(k) > 0; });
        EXPECT_EQ(n, c.expected) << "after " << c.last;
    }
}

TEST(PanelHandles, CursorZoneByPosition)
{
    struct Case { int x, y, w, h; Qt::CursorShape cursor; };
    const Case cases[] = {
        // 199 x 99 panel: corners, sides, inside and the band limits.
        {0, 0, 199, 99, Qt::SizeFDiagCursor},
        {4, 4, 199, 99, Qt::SizeFDiagCursor},
        {198, 98, 199, 99, Qt::SizeFDiagCursor},
        {198, 0, 199, 99, Qt::SizeBDiagCursor},
        {0, 98, 199, 99, Qt::SizeBDiagCursor},
        {2, 50, 199, 99, Qt::SizeHorCursor},
        {196, 50, 199, 99, Qt::SizeHorCursor},
        {100, 2, 199, 99, Qt::SizeVerCursor},
        {100, 96, 199, 99, Qt::SizeVerCursor},
        {100, 50, 199, 99, Qt::SizeAllCursor},
        {5, 5, 199, 99, Qt::SizeAllCursor},       // first pixel past the left and top bands
        {194, 94, 199, 99, Qt::SizeAllCursor},    // last pixel before the right and bottom bands
        {195, 50, 199, 99, Qt::SizeHorCursor},    // right band starts at w - 4
        {100, 95, 199, 99, Qt::SizeVerCursor},    // bottom band starts at h - 4
        // A panel narrower than 10: the bands overlap and the left one wins.
        {4, 20, 8, 40, Qt::SizeHorCursor},
        {4, 0, 8, 40, Qt::SizeFDiagCursor},
        {4, 39, 8, 40, Qt::SizeBDiagCursor},
        {5, 0, 8, 40, Qt::SizeBDiagCursor},       // right band only
        {5, 39, 8, 40, Qt::SizeFDiagCursor},
        // A panel lower than 10: top wins over bottom.
        {50, 4, 100, 8, Qt::SizeVerCursor},
        {0, 4, 100, 8, Qt::SizeFDiagCursor},
        {99, 4, 100, 8, Qt::SizeBDiagCursor},
    };
    for (const Case &c : cases)
        EXPECT_EQ(panelCursor(c.x, c.y, c.w, c.h), c.cursor) << c.x << "," << c.y << " on " << c.w << "x" << c.h;
}

TEST(PanelHandles, DragModeFromCursorAndPosition)
{
    struct Case { Qt::CursorShape cursor; int x, y; int mode; };
    const Case cases[] = {
        {Qt::SizeHorCursor, 2, 50, DragLeft},
        {Qt::SizeHorCursor, 196, 50, DragRight},
        {Qt::SizeFDiagCursor, 2, 2, DragLeft | DragTop},
        {Qt::SizeFDiagCursor, 196, 96, DragRight | DragBottom},
        {Qt::SizeVerCursor, 100, 2, DragTop},
        {Qt::SizeVerCursor, 100, 96, DragBottom},
        {Qt::SizeBDiagCursor, 2, 96, DragLeft | DragBottom},
        {Qt::SizeBDiagCursor, 196, 2, DragRight | DragTop},
        {Qt::SizeAllCursor, 100, 50, DragMove},
        {Qt::ArrowCursor, 2, 2, DragMove},  // never hovered: the overlay's cursor
        {Qt::BitmapCursor, 196, 96, DragMove},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dragModeFor(c.cursor, c.x, c.y), c.mode) << int(c.cursor) << " at " << c.x << "," << c.y;
    EXPECT_EQ(DragLeft | DragTop, 10);
    EXPECT_EQ(DragRight | DragBottom, 20);
    EXPECT_EQ(DragLeft | DragBottom, 18);
    EXPECT_EQ(DragRight | DragTop, 12);
}

// One step of every mode from the same press on a panel at (100, 100), 199 x 99. The
// pointer moves by (dx, dy) from the grab point; (x, y) is given in the panel's pixels
// as it stood before the step, which is how the events arrive.
TEST(PanelHandles, ResizeArithmeticForEverySideAndCorner)
{
    struct Case { int mode; int grabX, grabY; int dx, dy; PanelBounds expected; };
    const Case cases[] = {
        {DragMove, 100, 50, 30, -20, {130, 80, 199, 99}},
        {DragRight, 196, 50, 50, 7, {100, 100, 249, 99}},
        {DragRight, 196, 50, -40, 0, {100, 100, 159, 99}},
        {DragLeft, 2, 50, -30, 9, {70, 100, 229, 99}},
        {DragLeft, 2, 50, 30, 0, {130, 100, 169, 99}},
        {DragBottom, 100, 96, 5, 40, {100, 100, 199, 139}},
        {DragTop, 100, 2, 0, -25, {100, 75, 199, 124}},
        {DragLeft | DragTop, 2, 2, -20, -10, {80, 90, 219, 109}},
        {DragRight | DragBottom, 196, 96, 20, 10, {100, 100, 219, 109}},
        {DragLeft | DragBottom, 2, 96, -20, 10, {80, 100, 219, 109}},
        {DragRight | DragTop, 196, 2, 20, -10, {100, 90, 219, 109}},
        // Never below 16 x 16, and the opposite side still stays put.
        {DragRight, 196, 50, -500, 0, {100, 100, 16, 99}},
        {DragLeft, 2, 50, 500, 0, {283, 100, 16, 99}},
        {DragBottom, 100, 96, 0, -500, {100, 100, 199, 16}},
        {DragTop, 100, 2, 0, 500, {100, 183, 199, 16}},
        {DragLeft | DragTop, 2, 2, 190, 90, {283, 183, 16, 16}},
        {DragRight | DragBottom, 196, 96, -190, -90, {100, 100, 16, 16}},
    };
    const PanelBounds start{100, 100, 199, 99};
    for (const Case &c : cases) {
        const DragState d = grabbed(c.mode, c.grabX, c.grabY, start);
        const PanelBounds got = dragStep(d, start, c.grabX + c.dx, c.grabY + c.dy);
        EXPECT_EQ(got, c.expected) << "mode " << c.mode << " by " << c.dx << "," << c.dy << ": got " << got.Left
                                   << "," << got.Top << " " << got.Width << "x" << got.Height;
    }
}

// A drag of several steps: each event comes in the coordinates of the panel as the
// previous step left it, so a moving left or top side must not add up its offsets.
TEST(PanelHandles, MultiStepDragsFollowThePointer)
{
    struct Case { int mode; int grabX, grabY; PanelBounds expected; };
    const Case cases[] = {
        {DragMove, 100, 50, {160, 130, 199, 99}},
        {DragLeft | DragTop, 2, 2, {160, 130, 139, 69}},
        {DragRight | DragBottom, 196, 96, {100, 100, 259, 129}},
        {DragLeft | DragBottom, 2, 96, {160, 100, 139, 129}},
    };
    const PanelBounds start{100, 100, 199, 99};
    for (const Case &c : cases) {
        const DragState d = grabbed(c.mode, c.grabX, c.grabY, start);
        PanelBounds now = start;
        const int gx = start.Left + c.grabX, gy = start.Top + c.grabY; // pointer on the screen
        for (int step = 1; step <= 6; ++step) {
            const int px = gx + 10 * step, py = gy + 5 * step;
            now = dragStep(d, now, px - now.Left, py - now.Top);
        }
        EXPECT_EQ(now, c.expected) << "mode " << c.mode << ": got " << now.Left << "," << now.Top << " "
                                   << now.Width << "x" << now.Height;
    }
}

TEST(PanelHandles, IdleModeChangesNothingAndSmallPanelsDoNotShrink)
{
    DragState d;
    d.start = {10, 10, 199, 99};
    EXPECT_EQ(dragStep(d, d.start, 150, 150), d.start);

    // A capture smaller than the minimum can grow but never shrink further.
    d.start = {0, 0, 8, 6};
    d.GrabX = 3;
    d.GrabY = 3;
    d.DragMode = DragLeft | DragTop;
    EXPECT_EQ(dragStep(d, d.start, 7, 7), (PanelBounds{0, 0, 8, 6}));
    EXPECT_EQ(dragStep(d, d.start, 0, 1), (PanelBounds{-3, -2, 11, 8}));
    d.DragMode = DragRight | DragBottom;
    EXPECT_EQ(dragStep(d, d.start, 0, 0), (PanelBounds{0, 0, 8, 6}));
    EXPECT_EQ(dragStep(d, d.start, 13, 4), (PanelBounds{0, 0, 18, 7}));
}

} // namespace

#include "capture/CaptureTool.h"

namespace {

// The panel picture keeps the screen's device pixels and pixel ratio.
TEST(CapturePicture, CutKeepsDevicePixelsAtEveryRatio)
{
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        QImage screen(300, 200, QImage::Format_RGB32);
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x)
                screen.setPixel(x, y, qRgb(x & 0xFF, y & 0xFF, (x * y) & 0xFF));
        screen.setDevicePixelRatio(ratio);
        const TRect framed{10, 20, 50, 60}; // 39 x 39 logical
        const QImage pic = CaptureTool::cutPicture(screen, framed);
        EXPECT_EQ(pic.devicePixelRatio(), ratio);
        const QRect device(qRound(10 * ratio), qRound(20 * ratio), qRound(39 * ratio), qRound(39 * ratio));
        ASSERT_EQ(pic.size(), device.size()) << ratio;
        EXPECT_EQ(pic, screen.copy(device).convertToFormat(pic.format())) << ratio;
    }
    QImage screen(100, 100, QImage::Format_RGB32);
    EXPECT_TRUE(CaptureTool::cutPicture(screen, {10, 10, 11, 50}).isNull());
}

} // namespace
