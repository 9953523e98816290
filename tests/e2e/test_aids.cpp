// The presentation aids and the timer on a real X server, chosen through the menu as a
// teacher would: each shows on the screen, and a screen saved meanwhile holds none of them.
#include "E2E.h"

#include <QCoreApplication>
#include <QDir>

namespace {

using Aids = E2E;

// A pixel darkened to about a fifth of the desktop's.
bool darkenedFrom(unsigned shown, unsigned desktop)
{
    for (int shift : {16, 8, 0}) {
        const int s = (shown >> shift) & 0xFF, d = (desktop >> shift) & 0xFF;
        if (std::abs(s - d / 5) > 6)
            return false;
    }
    return true;
}

// Typed into the save dialog key by key, so lower-case letters, digits and slashes only.
QString savedIn()
{
    return QStringLiteral("/tmp/quorvelaids") + QString::number(QCoreApplication::applicationPid());
}

} // namespace

TEST_F(Aids, SpotlightCurtainAndLoupeShowButAreNeverSaved)
{
    start();
    // Spotlight: the area away from the pointer darkens, the spot around it does not.
    chooseFromMenu(640, 400, std::vector<const char *>{"更多", "聚光灯"});
    moveTo(300, 300);
    ASSERT_TRUE(waitFor([&](const QImage &s) {
        return darkenedFrom(s.pixel(1000, 700), m_desktop.pixel(1000, 700)) && s.pixel(300, 300) == m_desktop.pixel(300, 300);
    })) << "no spotlight";
    QImage saved = saveThroughDialog(640, 400, savedIn() + QStringLiteral("/spot.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32).pixel(1000, 700), m_desktop.pixel(1000, 700));
    moveTo(600, 500);
    key("s");
    ASSERT_TRUE(waitFor([&](const QImage &s) { return s.pixel(1000, 700) == m_desktop.pixel(1000, 700); }))
        << "S did not end the spotlight";

    // Curtain: black over everything until its top edge is dragged down.
    chooseFromMenu(640, 400, std::vector<const char *>{"更多", "幕布"});
    ASSERT_TRUE(waitFor([&](const QImage &s) { return near(s.pixel(640, 100), 0xFF000000) && near(s.pixel(640, 600), 0xFF000000); }))
        << "no curtain";
    drag(640, 10, 640, 300);
    ASSERT_TRUE(waitFor([&](const QImage &s) {
        return s.pixel(640, 100) == m_desktop.pixel(640, 100) && near(s.pixel(640, 600), 0xFF000000);
    })) << "dragging the top edge did not uncover the top";
    saved = saveThroughDialog(640, 700, savedIn() + QStringLiteral("/curtain.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32).pixel(640, 600), m_desktop.pixel(640, 600));
    moveTo(640, 700);
    key("Escape");
    ASSERT_TRUE(waitFor([&](const QImage &s) { return s.pixel(640, 600) == m_desktop.pixel(640, 600); }))
        << "Esc did not take the curtain away";

    // Loupe: the pixel two to the right of the pointer shows the desktop's next pixel.
    key("z");
    moveTo(400, 250);
    moveTo(401, 251);
    moveTo(400, 250);
    ASSERT_TRUE(waitFor([&](const QImage &s) {
        return s.pixel(400, 250) == m_desktop.pixel(400, 250) && s.pixel(440, 250) == m_desktop.pixel(420, 250);
    })) << "no loupe at 2x";
    saved = saveThroughDialog(900, 600, savedIn() + QStringLiteral("/loupe.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32).pixel(440, 250), m_desktop.pixel(440, 250));
    QDir(savedIn()).removeRecursively();
}

TEST_F(Aids, TimerFromTheMenuCountsDownInLargeDigits)
{
    start();
    chooseFromMenu(640, 400, std::vector<const char *>{"课堂管理", "计时器…"});
    // The chooser shows near the top right: its frame is the only light grey there.
    ASSERT_TRUE(waitFor([&](const QImage &s) { return countNear(s, QRect(700, 0, 580, 300), 0xFFE6E6E6, 12) > 5000; }))
        << "no timer chooser";
    const QImage chooser = screen();
    // "1 分钟" is the first preset: the leftmost large button of the chooser's second row.
    int left = 1280, top = 800;
    for (int y = 0; y < 300; ++y)
        for (int x = 700; x < 1280; ++x)
            if (near(chooser.pixel(x, y), 0xFFE6E6E6, 12)) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    click(left + 70, top + 70);
    // Large digits: dark text at least an eighth of the screen high.
    ASSERT_TRUE(waitFor([&](const QImage &s) {
        int rows = 0;
        for (int y = top; y < top + 250; ++y)
            rows += countNear(s, QRect(left, y, 500, 1), 0xFF202020, 40) > 0;
        return rows >= height() / 8;
    })) << "no large digits";
    const QImage saved = saveThroughDialog(300, 600, savedIn() + QStringLiteral("/timer.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32).copy(left, top, 300, 200), m_desktop.copy(left, top, 300, 200));
    QDir(savedIn()).removeRecursively();
}
