// Each feature driven like a teacher would: through the right-click menu and the
// keyboard, checked by reading the screen and the files back.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Colours are in Qt's 0xAARRGGBB layout with full alpha, the form QImage::pixel() returns.
constexpr unsigned kBlue = 0xFF0000FF;
constexpr unsigned kRed = 0xFFFF0000;
constexpr unsigned kWhite = 0xFFFFFFFF;
constexpr unsigned kBlack = 0xFF000000;

// Positions of items in the menu, counted without separators.
namespace menu {
using Path = std::vector<const char *>;
// A one-element path is an entry of the top menu; in a two-element path the first label names the
// submenu and the second the entry inside it.
const Path clear{"清除屏幕"}, widest{"画笔粗细", "最大"}, rectangle{"画笔类型", "矩形"}, text{"输入文字"},
    whiteboard{"白板"}, capture{"采集/放大"}, playKeyPoints{"课堂管理", "播放重点"},
    rollCall{"课堂管理", "随机提问"}, captureStorage{"课堂管理", "采集存储"};
}

// Unlike countNear this has no tolerance: one differing pixel inside r makes it false. QImage's
// comparison also fails when the two formats differ.
bool sameAsDesktop(const QImage &screen, const QImage &desktop, const QRect &r)
{
    return screen.copy(r) == desktop.copy(r);
}

using Features = E2E;

TEST_F(Features, WidestPenFromTheMenuDrawsTenPixelStrokes)
{
    start();
    chooseFromMenu(700, 100, menu::widest);
    drag(100, 300, 500, 300);
    const QImage s = screen();
    int thickness = 0;
    // Counts the blue pixels in column 300, halfway along the stroke, over 20 rows either side of
    // its centre at y = 300. One pixel of rounding either way is accepted.
    for (int y = 280; y < 320; ++y)
        thickness += near(s.pixel(300, y), kBlue);
    EXPECT_GE(thickness, 9);
    EXPECT_LE(thickness, 11);
}

TEST_F(Features, CtrlXWithTheMenuClosedEndsTheProgram)
{
    start();
    // The pointer moves but no button is pressed, so the shortcut has to work without a click
    // first.
    moveTo(400, 400);
    key("x", {"Control_L"});
    EXPECT_EQ(waitExit(5000), 0) << stderrText().toStdString();
}

TEST_F(Features, RectangleIsDrawnCancelledAndMoved)
{
    start();
    chooseFromMenu(700, 500, menu::rectangle);
    drag(100, 100, 300, 200);
    QImage s = screen();
    // The strip holds 100 x 5 = 500 pixels, so more than 200 blue ones means a line over two
    // pixels thick on average.
    EXPECT_GT(countNear(s, QRect(150, 98, 100, 5), kBlue), 200) << "no top side";
    EXPECT_GT(countNear(s, QRect(298, 120, 5, 60), kBlue), 100) << "no right side";
    EXPECT_TRUE(sameAsDesktop(s, m_desktop, QRect(110, 110, 180, 80))) << "the inside was painted";

    moveTo(600, 600);
    key("z", {"Control_L"});
    ASSERT_TRUE(waitFor([&](const QImage &img) { return sameAsDesktop(img, m_desktop, QRect(90, 90, 220, 120)); }))
        << "Ctrl+Z did not remove the rectangle";

    // Draw it again, pick it up by its left side with the move tool and drag it.
    chooseFromMenu(700, 500, menu::rectangle);
    drag(100, 100, 300, 200);
    key("m", {"Control_L"});
    // The press is one pixel right of the side at x = 100. The drag moves by (200, 100), which
    // takes the top side from y = 100 to y = 200, inside the strip checked next.
    drag(101, 150, 301, 250);
    s = screen();
    EXPECT_GT(countNear(s, QRect(350, 198, 100, 5), kBlue), 200) << "not found at its new place";
    EXPECT_TRUE(sameAsDesktop(s, m_desktop, QRect(90, 90, 150, 30))) << "left behind at its old place";
}

TEST_F(Features, InkLastsAndUndoRedoWalkTheSteps)
{
    start();
    // The two areas don't overlap, so each shape can be recognised whether or not the other is on
    // the screen.
    const QRect strokeArea(150, 397, 200, 7), rectTop(150, 98, 100, 5);
    const auto strokeShown = [&](const QImage &img) { return countNear(img, strokeArea, kBlue) > 300; };
    const auto rectShown = [&](const QImage &img) { return countNear(img, rectTop, kBlue) > 200; };
    drag(100, 400, 400, 400);
    chooseFromMenu(700, 500, menu::rectangle);
    drag(100, 100, 300, 200);
    // The rectangle's release repaints the screen: the stroke is still there.
    QImage s = screen();
    EXPECT_TRUE(strokeShown(s)) << "the stroke was wiped by the rectangle";
    EXPECT_TRUE(rectShown(s));

    moveTo(600, 600);
    key("z", {"Control_L"});
    // Both halves matter: an undo that removed nothing, or that removed both steps at once, fails
    // here.
    ASSERT_TRUE(waitFor([&](const QImage &img) { return !rectShown(img) && strokeShown(img); }))
        << "the first Ctrl+Z did not take exactly the rectangle";
    key("z", {"Control_L"});
    ASSERT_TRUE(waitFor([&](const QImage &img) { return sameAsDesktop(img, m_desktop, QRect(0, 0, 600, 500)); }))
        << "the second Ctrl+Z did not take the stroke";
    // Redo has to return the step undone last, which is the stroke, since the rectangle was undone
    // before it.
    key("y", {"Control_L"});
    ASSERT_TRUE(waitFor([&](const QImage &img) { return strokeShown(img) && !rectShown(img); }))
        << "Ctrl+Y did not bring the stroke back";
}

TEST_F(Features, WhiteboardClearAndSaveTheScreen)
{
    start();
    chooseFromMenu(700, 500, menu::whiteboard);
    // Tolerance 0 over the full 200 x 200 area: all 40000 pixels must be pure white before the pen
    // is tried.
    ASSERT_TRUE(waitFor([&](const QImage &img) { return countNear(img, QRect(0, 0, 200, 200), kWhite, 0) == 200 * 200; }));
    drag(100, 300, 400, 300);
    EXPECT_GT(countNear(screen(), QRect(150, 297, 200, 7), kBlack, 0), 500) << "the pen on a whiteboard is black";

    chooseFromMenu(700, 500, menu::clear);
    ASSERT_TRUE(waitFor([&](const QImage &img) { return sameAsDesktop(img, m_desktop, QRect(0, 0, 600, 400)); }))
        << "clear did not bring the start-up picture back";

    drag(100, 500, 400, 520);
    const QImage before = screen();
    const QString target = typableDir() + QStringLiteral("/shot.bmp");
    const QImage saved = saveThroughDialog(700, 300, target);
    ASSERT_FALSE(saved.isNull()) << "nothing saved";
    EXPECT_EQ(saved.size(), QSize(width(), height()));
    const QImage shownNow = screen();
    // The saved file may load in another pixel format, so it is converted before the exact
    // comparison. The band from y = 400 to 599 contains the new stroke.
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32).copy(QRect(0, 400, width(), 200)),
              before.copy(QRect(0, 400, width(), 200)));
    EXPECT_EQ(shownNow.copy(QRect(0, 400, width(), 200)), before.copy(QRect(0, 400, width(), 200)));
    QFile::remove(target);
}

TEST_F(Features, CapturesAreSavedAndAPanelMagnifies)
{
    start();
    chooseFromMenu(700, 500, menu::captureStorage);
    chooseFromMenu(700, 500, menu::capture);
    const QRect regions[] = {QRect(400, 300, 120, 80), QRect(600, 200, 60, 90), QRect(200, 450, 100, 100)};
    // QRect::right() is left + width - 1, hence the + 1: the first drag runs from (400, 300) to
    // (520, 380).
    for (const QRect &r : regions)
        drag(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
    for (int i = 0; i < 3; ++i) {
        const QString name = dataDir() + QStringLiteral("/%1.bmp").arg(i + 1, 4, 10, QLatin1Char('0'));
        QImage saved(name);
        ASSERT_FALSE(saved.isNull()) << name.toStdString();
        const QRect &r = regions[i];
        // A capture is one pixel smaller than its drag each way, so 120 x 80 gives a 119 x 79
        // picture that still starts at the region's top-left corner.
        EXPECT_EQ(saved.size(), QSize(r.width() - 1, r.height() - 1));
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), m_desktop.copy(QRect(r.topLeft(), saved.size())))
            << name.toStdString();
    }
    // The newest panel sits at the top-left corner; stretch it by its bottom-right corner.
    const QImage s = screen();
    EXPECT_EQ(s.copy(QRect(0, 0, 99, 99)), m_desktop.copy(QRect(200, 450, 99, 99)));
    moveTo(96, 96);
    settle(100);
    // The corner moves by 200 pixels each way, so the 99-pixel panel grows to about 299. Screen
    // pixel 150 then maps to 150 * 99 / 299, about 49 in the capture, which is desktop pixel (200
    // + 49, 450 + 49).
    drag(97, 97, 297, 297);
    const QImage big = screen();
    // The panel now shows the capture about three times larger: a pixel near the
    // middle of the capture lands near the middle of the stretched panel.
    EXPECT_TRUE(near(big.pixel(150, 150), m_desktop.pixel(249, 499), 40));
    EXPECT_FALSE(sameAsDesktop(big, m_desktop, QRect(200, 200, 80, 80))) << "the panel did not grow";
}

TEST_F(Features, PlayerAndRollCallReadGbkAndUtf8Lists)
{
    QDir().mkpath(dataDir() + QStringLiteral("/classdata"));
    QStringEncoder gbk("GB18030");
    {
        QFile f(dataDir() + QStringLiteral("/classdata/import.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Three items on two lines, split by a comma and by CRLF. The closing CRLF must not
        // produce a fourth, which the white-row check below verifies.
        f.write(gbk(QStringLiteral("光合作用,呼吸作用\r\n蒸腾作用\r\n")));
    }
    {
        QFile f(dataDir() + QStringLiteral("/classdata/kq.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // toUtf8() writes no byte-order mark, so nothing at the start of the file announces its
        // encoding.
        f.write(QStringLiteral("姓名\n张三\n李四\n").toUtf8());
    }
    start();
    chooseFromMenu(700, 500, menu::playKeyPoints);
    ASSERT_TRUE(waitFor([&](const QImage &img) { return countNear(img, QRect(900, 600, 200, 100), kWhite, 0) == 200 * 100; }))
        << "no white page";
    const QImage page = screen();
    const int step = 38;
    for (int row = 0; row < 3; ++row) {
        // Each row is 38 pixels high: the blue number is sought at the left edge and the red item
        // from x = 3 * 38 = 114.
        EXPECT_GT(countNear(page, QRect(5, row * step, 40, step - 2), kBlue, 40), 10) << "no number on row " << row;
        EXPECT_GT(countNear(page, QRect(3 * step, row * step, 200, step - 2), kRed, 40), 30) << "no item on row " << row;
    }
    EXPECT_EQ(countNear(page, QRect(0, 3 * step + 2, 400, step), kWhite, 0), 400 * step) << "a fourth row appeared";

    chooseFromMenu(700, 500, menu::clear);
    chooseFromMenu(700, 500, menu::rollCall);
    // Any red text in the corner passes; which name was called is not checked.
    EXPECT_TRUE(waitFor([](const QImage &called) { return countNear(called, QRect(0, 0, 120, 60), kRed, 40) > 40; },
                        15000))
        << "no red name in the corner";
}

TEST_F(Features, TextBoxTakesTypedText)
{
    start();
    chooseFromMenu(700, 500, menu::text);
    drag(200, 200, 500, 240);
    settle(300);
    // Taken after the box is open, so its frame and background are in both pictures and only later
    // changes count.
    const QImage empty = screen();
    typeText("hello");
    settle(300);
    const QImage typed = screen();
    int changedDark = 0;
    for (int y = 200; y < 250; ++y)
        for (int x = 200; x < 320; ++x)
            changedDark += typed.pixel(x, y) != empty.pixel(x, y) && qGray(typed.pixel(x, y)) < 100;
    EXPECT_GT(changedDark, 20) << "the typed text does not show in the box";
}

} // namespace
