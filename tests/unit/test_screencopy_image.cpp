// The compositor's screen copy turned into the picture the teacher sees: pixel formats,
// rows stored bottom up, turned and mirrored outputs, and which output shows a screen.
#include "platform/WlrScreencopy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr quint32 kArgb8888 = 0, kXrgb8888 = 1, kAbgr8888 = 0x34324241, kXbgr8888 = 0x34324258, kRgb565 = 0x36314752;

// A 3x2 buffer with a padded row (stride of 4 pixels) whose pixels all differ, in the
// byte order `format` stores; the top byte of each word is junk, as a compositor may
// leave it.
std::vector<quint32> buffer(quint32 format)
{
    std::vector<quint32> words(8, 0xdeadbeefu);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const quint32 r = 40u * x + 10u, g = 100u * y + 20u, b = 7u * x + 30u * y + 1u;
            // xRGB in a little-endian word: bytes B, G, R, x. xBGR: bytes R, G, B, x.
            const bool swapped = format == kAbgr8888 || format == kXbgr8888;
            words[size_t(y * 4 + x)] = (0x12u << 24) | (swapped ? (b << 16 | g << 8 | r) : (r << 16 | g << 8 | b));
        }
    return words;
}

QRgb pixelAt(int x, int y)
{
    return qRgb(40 * x + 10, 100 * y + 20, 7 * x + 30 * y + 1);
}

bool released = false;
void noteRelease(void *)
{
    released = true;
}

TEST(ScreencopyImage, ShowsTheOutputAsTheTeacherSeesIt)
{
    struct Case {
        const char *what;
        quint32 format;
        bool yInvert;
        int transform;
        QSize size;
        // Where the buffer's pixel (x, y) of the 3x2 buffer lands.
        QPoint (*at)(int x, int y);
    };
    const Case cases[] = {
        {"xRGB as it is", kXrgb8888, false, 0, {3, 2}, [](int x, int y) { return QPoint(x, y); }},
        {"ARGB as it is", kArgb8888, false, 0, {3, 2}, [](int x, int y) { return QPoint(x, y); }},
        {"xBGR as it is", kXbgr8888, false, 0, {3, 2}, [](int x, int y) { return QPoint(x, y); }},
        {"ABGR as it is", kAbgr8888, false, 0, {3, 2}, [](int x, int y) { return QPoint(x, y); }},
        {"rows bottom up", kXrgb8888, true, 0, {3, 2}, [](int x, int y) { return QPoint(x, 1 - y); }},
        // Turned a quarter clockwise: the buffer's left column becomes the top row.
        {"an output turned 90", kXrgb8888, false, 1, {2, 3}, [](int x, int y) { return QPoint(1 - y, x); }},
        {"an output turned 180", kXrgb8888, false, 2, {3, 2}, [](int x, int y) { return QPoint(2 - x, 1 - y); }},
        {"an output turned 270", kXrgb8888, false, 3, {2, 3}, [](int x, int y) { return QPoint(y, 2 - x); }},
        {"a mirrored output", kXrgb8888, false, 4, {3, 2}, [](int x, int y) { return QPoint(2 - x, y); }},
        {"mirrored and turned 90", kXrgb8888, false, 5, {2, 3}, [](int x, int y) { return QPoint(y, x); }},
        {"mirrored and turned 180", kXrgb8888, false, 6, {3, 2}, [](int x, int y) { return QPoint(x, 1 - y); }},
        {"mirrored and turned 270", kXrgb8888, false, 7, {2, 3}, [](int x, int y) { return QPoint(1 - y, 2 - x); }},
        {"bottom up on an output turned 90", kXbgr8888, true, 1, {2, 3},
         [](int x, int y) { return QPoint(y, x); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<quint32> words = buffer(c.format);
        released = false;
        const QImage image = screencopyImage(reinterpret_cast<uchar *>(words.data()), 3, 2, 16, c.format, c.yInvert,
                                             c.transform, noteRelease, nullptr);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                const QPoint p = c.at(x, y);
                // Opaque, whatever the compositor left in the top byte.
                EXPECT_EQ(image.pixel(p), pixelAt(x, y)) << "buffer pixel " << x << "," << y;
            }
        // The buffer is let go with the picture, and only once nothing reads it.
        const bool shares = image.constBits() == reinterpret_cast<const uchar *>(words.data());
        EXPECT_EQ(released, !shares);
    }
}

TEST(ScreencopyImage, RefusesWhatItCannotRead)
{
    std::vector<quint32> words = buffer(kXrgb8888);
    auto *data = reinterpret_cast<uchar *>(words.data());
    struct Case {
        const char *what;
        quint32 format;
        int width, height, stride;
    };
    const Case cases[] = {
        {"a 16-bit format", kRgb565, 3, 2, 16},
        {"a stride shorter than a row", kXrgb8888, 3, 2, 8},
        {"no pixels", kXrgb8888, 0, 2, 16},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        released = false;
        EXPECT_TRUE(screencopyImage(data, c.width, c.height, c.stride, c.format, false, 0, noteRelease, nullptr).isNull());
        EXPECT_TRUE(released);
    }
}

TEST(OutputForScreen, FindsTheOutputThatShowsTheScreen)
{
    const QList<ScreencopyOutput> two = {{QStringLiteral("eDP-1"), {0, 0, 1920, 1080}, {}},
                                         {QStringLiteral("HDMI-A-1"), {1920, 0, 1280, 1024}, {}}};
    const QList<ScreencopyOutput> unnamed = {{QString(), {0, 0, 1920, 1080}, {}}, {QString(), {1920, 0, 1280, 1024}, {}}};
    struct Case {
        const char *what;
        const QList<ScreencopyOutput> *outputs;
        QString name;
        QRect geometry;
        int expected; // index, or -1 for none
    };
    const Case cases[] = {
        {"by name", &two, QStringLiteral("HDMI-A-1"), {0, 0, 1, 1}, 1},
        {"by place when the name is not the compositor's (XWayland)", &two, QStringLiteral("XWAYLAND1"),
         {1920, 0, 1280, 1024}, 1},
        {"by place without names", &unnamed, QStringLiteral("eDP-1"), {0, 0, 1920, 1080}, 0},
        {"none that fits of two", &two, QStringLiteral("DP-3"), {0, 0, 800, 600}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const ScreencopyOutput *found = outputForScreen(*c.outputs, c.name, c.geometry);
        EXPECT_EQ(found ? int(found - c.outputs->constData()) : -1, c.expected);
    }
    const QList<ScreencopyOutput> one = {{QStringLiteral("X-1"), {0, 0, 100, 100}, {}}};
    EXPECT_EQ(outputForScreen(one, QStringLiteral("other"), {5, 5, 10, 10}), &one.first())
        << "the only output is the screen's";
}

} // namespace
