// The screen grab on a real X server: the shared-memory grab in bands, the picture
// started before the application and the one taken later on the application's own
// connection must all be the screen exactly, pixel for pixel, with every pixel opaque.
#include "platform/Screen.h"
#include "platform/ScreenShm.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "../RootPicture.h"

namespace {

// Every pixel differs from its neighbours, so a row or band in the wrong place shows.
QImage pattern(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((x * 7 + y) & 0xFF, (y * 5 + x / 3) & 0xFF, (x ^ y) & 0xFF);
    }
    return img;
}

// Puts `opaque` on the root window with the unused top byte of every pixel zero, as
// servers commonly keep it (the grab must make it 0xff).
void setRootPicture(Display *dpy, const QImage &opaque)
{
    QImage picture = opaque.copy();
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<quint32 *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            line[x] &= 0x00ffffffu;
    }
    putRootPicture(dpy, picture);
}

QImage g_expected;
std::unique_ptr<QGuiApplication> g_app;
Display *g_dpy = nullptr;

// The number of pixels of `shot` that are not exactly the expected ones with an opaque
// top byte; the first one is described in `first`.
int wrongPixels(const QImage &shot, std::string &first, QPoint origin = QPoint())
{
    int wrong = 0;
    for (int y = 0; y < shot.height(); ++y) {
        const auto *got = reinterpret_cast<const quint32 *>(shot.constScanLine(y));
        const auto *want = reinterpret_cast<const quint32 *>(g_expected.constScanLine(y + origin.y())) + origin.x();
        for (int x = 0; x < shot.width(); ++x) {
            if (got[x] == (want[x] | 0xff000000u))
                continue;
            if (!wrong++) {
                char text[96];
                std::snprintf(text, sizeof text, "(%d,%d) is %08x, not %08x", x + origin.x(), y + origin.y(), got[x],
                              want[x] | 0xff000000u);
                first = text;
            }
        }
    }
    return wrong;
}

TEST(ScreenGrab, BothGrabPathsGiveTheScreenExactlyAndOpaque)
{
    if (!g_app)
        GTEST_SKIP() << "no X display; the test command runs these tests on Xvfb";
    // The first call takes the grab started before the application; the second grabs
    // again on the application's connection.
    for (const char *path : {"started early", "made on demand"}) {
        const QImage shot = grabPrimaryScreen();
        ASSERT_FALSE(shot.isNull()) << path;
        ASSERT_EQ(shot.size(), g_expected.size()) << path;
        EXPECT_EQ(shot.format(), QImage::Format_RGB32) << path;
        std::string first;
        EXPECT_EQ(wrongPixels(shot, first), 0) << path << ": " << first;
    }
}

// The shared-memory grab alone, on a connection of the test's own: the whole screen,
// a part of it whose bands do not start at the top, and a part outside the screen.
TEST(ScreenGrab, SharedMemoryGrabIsExactInBandsAndRefusesAreasOffTheScreen)
{
    if (!g_dpy)
        GTEST_SKIP() << "no X display; the test command runs these tests on Xvfb";
    const QRect whole = g_expected.rect();
    for (const QRect &area : {QRect(), QRect(13, 7, 301, 203), QRect(whole.width() - 50, whole.height() - 37, 50, 37)}) {
        const QImage shot = grabRootWithShm(g_dpy, area);
        const QRect expected = area.isNull() ? whole : area;
        ASSERT_EQ(shot.size(), expected.size()) << "area " << area.x() << "," << area.y();
        std::string first;
        EXPECT_EQ(wrongPixels(shot, first, expected.topLeft()), 0) << first;
    }
    EXPECT_TRUE(grabRootWithShm(g_dpy, QRect(whole.width() - 10, 0, 20, 20)).isNull());
    EXPECT_TRUE(grabRootWithShm(nullptr, QRect()).isNull());
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const char *display = std::getenv("DISPLAY");
    Display *dpy = display && *display ? XOpenDisplay(display) : nullptr;
    g_dpy = dpy;
    if (dpy) {
        const int screen = DefaultScreen(dpy);
        g_expected = pattern(DisplayWidth(dpy, screen), DisplayHeight(dpy, screen));
        setRootPicture(dpy, g_expected);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        startScreenGrab();
        g_app = std::make_unique<QGuiApplication>(argc, argv);
    }
    const int status = RUN_ALL_TESTS();
    g_app.reset();
    if (dpy)
        XCloseDisplay(dpy);
    return status;
}
