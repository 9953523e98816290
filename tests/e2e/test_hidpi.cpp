// The overlay on a screen with two device pixels per logical pixel. The pointer and the
// screen read-back work in device pixels, so every check here is in device pixels: the
// program must put each stroke under the pointer, show the snapshot without resampling
// it, and keep saved screens and captures at the full device resolution.
//
// Icons: the menu's art is drawn at 64 pixels for a 32-pixel slot (Icons unit tests,
// LargeSizeIsDrawnNotScaledUp), so the menu does not scale a small picture up.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr unsigned kBlue = 0xFF0000FF;

namespace menu {
using Path = std::vector<const char *>;
const Path thinnest{"画笔粗细", "最小"}, rectangle{"画笔类型", "矩形"}, text{"输入文字"}, capture{"采集/放大"},
    captureStorage{"课堂管理", "采集存储"};
}

class HiDpi : public E2E {
protected:
    void startScaled()
    {
        extraEnv = {"QT_SCALE_FACTOR=2"};
        start();
    }
};

TEST_F(HiDpi, SnapshotIsShownPixelForPixel)
{
    startScaled();
    if (HasFatalFailure())
        return;
    // Any resampling of the snapshot (drawn at half size and scaled back up) would
    // blur the stripes' edges and the gradient.
    const QImage first = screen();
    ASSERT_EQ(first.size(), m_desktop.size());
    EXPECT_EQ(first, m_desktop);
}

TEST_F(HiDpi, StrokesLandUnderThePointer)
{
    startScaled();
    if (HasFatalFailure())
        return;
    // A slanted stroke: blue under every point of the path, nothing far from it.
    const QPoint from(200, 300), to(1000, 380);
    drag(from.x(), from.y(), to.x(), to.y(), 20);
    const QImage s = screen();
    for (int x = from.x() + 10; x < to.x() - 10; x += 25) {
        const int y = from.y() + (x - from.x()) * (to.y() - from.y()) / (to.x() - from.x());
        EXPECT_GT(countNear(s, QRect(x - 1, y - 3, 3, 7), kBlue), 0) << "no blue under " << x << "," << y;
        EXPECT_EQ(countNear(s, QRect(x - 1, y - 30, 3, 20), kBlue), 0) << "blue far above " << x << "," << y;
        EXPECT_EQ(countNear(s, QRect(x - 1, y + 10, 3, 20), kBlue), 0) << "blue far below " << x << "," << y;
    }
    // The stroke starts and ends at the pointer, not at half or twice its position.
    EXPECT_GT(countNear(s, QRect(from.x() - 2, from.y() - 3, 5, 7), kBlue), 0);
    EXPECT_GT(countNear(s, QRect(to.x() - 2, to.y() - 3, 5, 7), kBlue), 0);
    EXPECT_EQ(countNear(s, QRect(0, 0, from.x() - 8, height()), kBlue), 0);
    EXPECT_EQ(countNear(s, QRect(to.x() + 8, 0, width() - to.x() - 8, height()), kBlue), 0);

    // The default 3-pixel pen is 3 logical pixels wide: 6 device pixels.
    drag(100, 600, 1100, 600, 20);
    const QImage h = screen();
    for (int x : {300, 600, 900}) {
        int thickness = 0;
        for (int y = 580; y < 620; ++y)
            thickness += near(h.pixel(x, y), kBlue);
        EXPECT_GE(thickness, 5) << "at x " << x;
        EXPECT_LE(thickness, 7) << "at x " << x;
    }
    // Away from the strokes the snapshot is still exact.
    EXPECT_EQ(h.copy(QRect(0, 0, width(), 250)), m_desktop.copy(QRect(0, 0, width(), 250)));
}

TEST_F(HiDpi, SavedScreenHasEveryDevicePixel)
{
    startScaled();
    if (HasFatalFailure())
        return;
    drag(100, 500, 900, 540, 20);
    const QImage before = screen();
    const QString target = QDir::tempPath() + QStringLiteral("/quorvelhidpi/shot.bmp");
    const QImage saved = saveThroughDialog(1100, 200, target);
    ASSERT_FALSE(saved.isNull()) << "nothing saved";
    EXPECT_EQ(saved.size(), QSize(width(), height()));
    // The saved picture is what was on the screen, stroke and all, pixel for pixel.
    const QRect area(0, 300, width(), 400);
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32).copy(area), before.copy(area));
    QFile::remove(target);
    QDir().rmdir(QFileInfo(target).absolutePath());
}

TEST_F(HiDpi, CapturesKeepDeviceResolution)
{
    startScaled();
    if (HasFatalFailure())
        return;
    chooseFromMenu(1100, 700, menu::captureStorage);
    chooseFromMenu(1100, 700, menu::capture);
    // 100 x 60 logical pixels framed: the capture is 99 x 59 logical, 198 x 118 device.
    const QRect framed(400, 300, 200, 120);
    drag(framed.left(), framed.top(), framed.left() + framed.width(), framed.top() + framed.height(), 10);
    const QString name = dataDir() + QStringLiteral("/0001.bmp");
    ASSERT_TRUE(waitFor([&](const QImage &) { return QFileInfo::exists(name); }, 3000)) << "no capture saved";
    QImage saved(name);
    ASSERT_FALSE(saved.isNull());
    const QSize device(framed.width() - 2, framed.height() - 2);
    EXPECT_EQ(saved.size(), device);
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), m_desktop.copy(QRect(framed.topLeft(), device)));

    // The panel at the top-left corner shows the capture at its own size, unblurred,
    // and the inverted frame is gone without a trace everywhere else.
    settle(200);
    const QImage s = screen();
    EXPECT_EQ(s.copy(QRect(QPoint(0, 0), device)), m_desktop.copy(QRect(framed.topLeft(), device)));
    QImage rest = s, restDesktop = m_desktop;
    for (QImage *img : {&rest, &restDesktop})
        for (int y = 0; y < device.height(); ++y)
            for (int x = 0; x < device.width(); ++x)
                img->setPixel(x, y, 0);
    EXPECT_EQ(rest, restDesktop) << "something besides the panel changed";

    // Stretched by its bottom-right corner (a band of 5 logical pixels) to twice its
    // size, the panel shows the capture twice as large.
    moveTo(device.width() - 3, device.height() - 3);
    settle(100);
    drag(device.width() - 3, device.height() - 3, 2 * device.width() - 3, 2 * device.height() - 3, 10);
    const QImage big = screen();
    for (const QPoint &p : {QPoint(40, 30), QPoint(150, 60), QPoint(100, 100)})
        EXPECT_TRUE(near(big.pixel(2 * p.x(), 2 * p.y()), m_desktop.pixel(framed.left() + p.x(), framed.top() + p.y()), 40))
            << "capture pixel " << p.x() << "," << p.y();
}

TEST_F(HiDpi, ShapesComeAndGoWithoutATrace)
{
    startScaled();
    if (HasFatalFailure())
        return;
    chooseFromMenu(1100, 700, menu::rectangle);
    drag(200, 200, 600, 400, 10);
    QImage s = screen();
    EXPECT_GT(countNear(s, QRect(300, 196, 200, 8), kBlue), 800) << "no top side under the pointer's path";
    EXPECT_GT(countNear(s, QRect(596, 250, 8, 100), kBlue), 400) << "no right side";
    EXPECT_EQ(s.copy(QRect(210, 210, 380, 180)), m_desktop.copy(QRect(210, 210, 380, 180))) << "inside painted";

    // Moved by its left side with the move tool: nothing is left at the old place.
    key("m", {"Control_L"});
    drag(201, 300, 401, 500, 10);
    s = screen();
    EXPECT_GT(countNear(s, QRect(500, 396, 200, 8), kBlue), 800) << "not found at its new place";
    EXPECT_EQ(s.copy(QRect(0, 0, width(), 380)), m_desktop.copy(QRect(0, 0, width(), 380))) << "left behind";

    // Undo puts it back where it was, then takes it away: the picture is the snapshot
    // again to the last device pixel.
    moveTo(1000, 100);
    key("z", {"Control_L"});
    EXPECT_TRUE(waitFor([&](const QImage &img) { return countNear(img, QRect(300, 196, 200, 8), kBlue) > 800; }))
        << "the move was not undone";
    key("z", {"Control_L"});
    EXPECT_TRUE(waitFor([&](const QImage &img) { return img == m_desktop; })) << "traces left after Ctrl+Z";
}

TEST_F(HiDpi, ThinnestPenIsOneLogicalPixel)
{
    startScaled();
    if (HasFatalFailure())
        return;
    chooseFromMenu(1100, 700, menu::thinnest);
    // A 1-pixel stroke fills whole logical pixels: two device rows, starting on an even
    // row. It covers the pointer's row or, when the pointer is on an odd device row
    // (half-way through a logical pixel, which the pointer events round), the next one.
    for (const int pointerRow : {600, 651}) {
        drag(101, pointerRow, 1101, pointerRow, 20);
        const QImage s = screen();
        for (int x : {301, 600, 900}) {
            std::vector<int> rows;
            for (int y = pointerRow - 10; y < pointerRow + 10; ++y)
                if (near(s.pixel(x, y), kBlue))
                    rows.push_back(y);
            SCOPED_TRACE(testing::Message() << "pointer row " << pointerRow << ", x " << x);
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_EQ(rows[1], rows[0] + 1);
            EXPECT_EQ(rows[0] % 2, 0);
            EXPECT_LE(std::abs(rows[0] - pointerRow), 1);
        }
    }
    const QImage s = screen();
    EXPECT_EQ(s.copy(QRect(0, 0, width(), 590)), m_desktop.copy(QRect(0, 0, width(), 590)));
}

TEST_F(HiDpi, PenCursorKeepsItsSize)
{
    startScaled();
    if (HasFatalFailure())
        return;
    moveTo(640, 400);
    settle(200);
    XFixesCursorImage *c = XFixesGetCursorImage(m_dpy);
    ASSERT_NE(c, nullptr);
    // The pen is 32 logical pixels: 64 device pixels, with its tip at the hot spot.
    int right = -1, bottom = -1;
    for (int y = 0; y < c->height; ++y)
        for (int x = 0; x < c->width; ++x)
            if ((c->pixels[y * c->width + x] >> 24) != 0) {
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(c->xhot, 0);
    EXPECT_EQ(c->yhot, 0);
    EXPECT_NE(c->pixels[0] >> 24, 0u) << "the tip is not drawn";
    EXPECT_GE(right, 48);
    EXPECT_GE(bottom, 48);
    XFree(c);
}

} // namespace
