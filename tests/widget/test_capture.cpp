// Region capture, picture panels, auto-save and the panel handles on a real overlay.
#include "FormFixture.h"

#include "capture/CaptureGeometry.h"
#include "capture/PicturePanel.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QTemporaryDir>
#include <QWindow>

namespace {

// Flips the red, green and blue bytes and keeps alpha, so 0xFF102030 becomes 0xFFEFDFCF. A second
// flip gives the first colour back.
constexpr QRgb inverted(QRgb c) { return c ^ 0x00FFFFFFu; }

// Drives captures with mouse events sent to the overlay, then compares panels and files with the
// known background. A drag yields a picture one pixel smaller than its distance on each axis: from
// (100,100) to (300,200) gives 199 x 99. Expected sizes throughout these tests follow from that.
class CaptureTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        form->Tool = ToolCapture;
    }

    // Builds a new overlay, so panels, counters and menu choices of the last one are gone; call it
    // before setting anything on the form. The tests pass dir with a trailing slash, since file
    // names are expected to follow it directly.
    void useDataDir(const QString &dir)
    {
        makeForm(dir);
        form->Tool = ToolCapture;
    }

    // Returns the newest panel only if the drag added one, so an empty capture gives null and not
    // an older panel. The panel is a child of the form, so the pointer is dead after the next
    // makeForm().
    PicturePanel *capture(int x1, int y1, int x2, int y2)
    {
        const size_t before = form->Panels.size();
        form->Tool = ToolCapture;
        drag(x1, y1, x2, y2);
        return form->Panels.size() > before ? form->Panels.back().data() : nullptr;
    }

    // Reads the untouched snapshot and not the canvas, so it is the expected picture only for
    // areas where nothing has been painted or placed.
    QImage region(int x, int y, int w, int h) const { return form->Background.copy(x, y, w, h); }

    // Panel events in the panel's own pixels, as they arrive while it moves.
    void toPanel(PicturePanel *p, QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held, QPoint screen)
    {
        // The panel's position is read anew for each event, because a drag changes it: overlay
        // point (296,150) is local (196,50) with the panel at (100,100), but (216,50) once the
        // panel has moved to (80,100).
        send(type, b, held, screen.x() - p->x(), screen.y() - p->y(), p);
    }

    // Hover at a point of the panel (which sets its cursor), press there, move the
    // pointer by delta in a few steps and release.
    void dragPanel(PicturePanel *p, QPoint local, QPoint delta, Qt::MouseButton b = Qt::LeftButton)
    {
        // Fixed before the drag begins. Taking it from p->pos() inside the loop would add the
        // panel's own movement to the pointer's.
        const QPoint start = p->pos() + local;
        toPanel(p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, start);
        toPanel(p, QEvent::MouseButtonPress, b, b, start);
        // A delta of (50,0) gives moves at 10, 20, 30, 40 and 50, so the last move is already at
        // the release point.
        for (int i = 1; i <= 5; ++i)
            toPanel(p, QEvent::MouseMove, Qt::NoButton, b, start + delta * i / 5);
        toPanel(p, QEvent::MouseButtonRelease, b, Qt::NoButton, start + delta);
    }

    static QStringList bmpFiles(const QString &dir)
    {
        return QDir(dir).entryList({QStringLiteral("*.bmp")}, QDir::Files, QDir::Name);
    }
};

// ---- rubber band ----

TEST_F(CaptureTest, RubberBandInvertsWhileDraggingAndLeavesNoPixelBehind)
{
    struct Case { int penWidth; QPoint release; };
    const Case cases[] = {
        {3, {300, 200}},  // released where the last move was
        {3, {320, 230}},  // released elsewhere: the drawn outline still goes
        {1, {300, 200}},
        {10, {290, 190}},
    };
    for (const Case &c : cases) {
        // A new overlay for each case, so a pixel left by one pen width cannot spoil the next
        // comparison.
        makeForm();
        form->Tool = ToolCapture;
        form->canvas().Pen.Width = c.penWidth;
        press(100, 100);
        EXPECT_TRUE(form->Pressed);
        EXPECT_TRUE(form->RubberBand);
        move(200, 150);
        // Top side inverted, inside untouched.
        EXPECT_EQ(pixel(150, 100), inverted(bg(150, 100))) << c.penWidth;
        EXPECT_EQ(pixel(150, 125), bg(150, 125)) << c.penWidth;
        // The frame's right side is drawn one column before the pointer: at 199 after the move to
        // 200, and at 299 after this one. Hence the columns sampled below.
        move(300, 200);
        // The previous outline's right side is gone, the new one is there.
        EXPECT_EQ(pixel(199, 125), bg(199, 125)) << c.penWidth;
        EXPECT_EQ(pixel(299, 150), inverted(bg(299, 150))) << c.penWidth;
        release(c.release.x(), c.release.y());
        EXPECT_FALSE(form->RubberBand);
        EXPECT_FALSE(form->Pressed);
        EXPECT_EQ(form->canvasImage(), form->Background) << "pen " << c.penWidth;
        // An inverting pen mode left behind here would also apply to whatever is drawn next with
        // the same canvas.
        EXPECT_EQ(form->canvas().Pen.Mode, pmCopy);
    }
}

// Captures first and then draws, to show that the band's inverting mode does not leak into the
// pen. No colour is set here, so blue is what a new overlay's pen is expected to have.
TEST_F(CaptureTest, LaterStrokesDrawInThePenColour)
{
    capture(100, 100, 300, 200);
    form->Tool = ToolPen;
    press(400, 400);
    move(500, 400);
    release(500, 400);
    EXPECT_EQ(pixel(450, 400), toRgb32(clBlue));
}

// ---- the panel ----

TEST_F(CaptureTest, PanelShowsTheFramedPixelsAtNaturalSizeFromAnyDirection)
{
    // The two diagonals of one rectangle, each dragged both ways; all four must give the same
    // picture, with its origin at the smaller coordinates.
    const QPoint corners[][2] = {
        {{100, 100}, {300, 200}},
        {{300, 200}, {100, 100}},
        {{300, 100}, {100, 200}},
        {{100, 200}, {300, 100}},
    };
    for (const auto &c : corners) {
        makeForm();
        PicturePanel *p = capture(c[0].x(), c[0].y(), c[1].x(), c[1].y());
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(form->Panels.size(), 1u);
        EXPECT_EQ(p->parentWidget(), form.get());
        EXPECT_EQ(p->geometry(), QRect(0, 0, 199, 99));
        // The overlay is hidden in this test, so isVisible() would be false for any child.
        // isHidden() tells whether the panel itself was shown.
        EXPECT_FALSE(p->isHidden());
        // QImage equality also compares the pixel format, so the picture is brought to the
        // background's RGB32 first.
        EXPECT_EQ(p->picture().convertToFormat(QImage::Format_RGB32), region(100, 100, 199, 99))
            << c[0].x() << "," << c[0].y();
        // The panel shows exactly its picture at natural size.
        EXPECT_EQ(p->grab().toImage().convertToFormat(QImage::Format_RGB32), region(100, 100, 199, 99));
    }
}

TEST_F(CaptureTest, EmptyCaptureMakesNoPanelAndSavesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    useDataDir(dir.path() + QLatin1Char('/'));
    // Turns saving on, so that the missing files below result from the empty captures and not from
    // the option being off.
    form->N35Click();
    ASSERT_TRUE(form->captureStorageChecked());
    // On each of these drags at least one side comes out at zero or less: 100 to 101 gives 101 -
    // 100 - 1 = 0, and so does 100 to 99, as direction does not matter.
    const QPoint drags[][2] = {{{100, 100}, {100, 100}}, {{100, 100}, {101, 180}}, {{100, 100}, {180, 101}},
                               {{100, 100}, {99, 99}}};
    for (const auto &d : drags) {
        EXPECT_EQ(capture(d[0].x(), d[0].y(), d[1].x(), d[1].y()), nullptr);
        EXPECT_EQ(form->canvasImage(), form->Background);
        EXPECT_EQ(form->canvas().Pen.Mode, pmCopy);
    }
    EXPECT_TRUE(form->Panels.empty());
    EXPECT_EQ(form->CaptureCount, 0);
    EXPECT_TRUE(bmpFiles(dir.path()).isEmpty());
    // The smallest capture that is not empty makes a 1 x 1 panel.
    PicturePanel *p = capture(10, 10, 12, 12);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size(), QSize(1, 1));
    EXPECT_EQ(p->picture().pixel(0, 0), bg(10, 10));
}

TEST_F(CaptureTest, CaptureTakesWhatTheTeacherSees)
{
    form->show();
    // A text box with a solid red face and an earlier panel are both part of the screen.
    auto *edit = new QLineEdit(form.get());
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: #ff0000; border: none; }"));
    edit->setGeometry(400, 300, 80, 30);
    // Qt keeps a child added to an already visible parent hidden until it is shown explicitly.
    edit->show();
    PicturePanel *first = capture(100, 100, 300, 200); // shown at (0, 0), 199 x 99
    ASSERT_NE(first, nullptr);
    // This frame lies wholly on the first panel, so the expected pixels are those the panel shows,
    // from (100,100) of the background, and not the ones beneath it at (0,0). The mouse events go
    // straight to the form, so the panel does not take the press.
    PicturePanel *second = capture(0, 0, 51, 41);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->picture().convertToFormat(QImage::Format_RGB32), region(100, 100, 50, 40));
    // The picture starts at (390,290). Its point (50,25) is therefore (440,315), inside the text
    // box, and (5,5) is (395,295), on the bare background beside it.
    PicturePanel *third = capture(390, 290, 491, 341);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->picture().pixel(50, 25), qRgb(255, 0, 0));
    EXPECT_EQ(third->picture().pixel(5, 5), bg(395, 295));
    // Newer panels cover older ones.
    EXPECT_EQ(form->Panels.size(), 3u);
    // All three panels start at (0,0). At (10,10) they overlap and the newest wins; (150,70) is
    // outside the 100 x 50 and 50 x 40 ones, so only the first is there.
    EXPECT_EQ(form->childAt(10, 10), third);
    EXPECT_EQ(form->childAt(150, 70), first);
}

TEST_F(CaptureTest, ResizedPanelStretchesItsPicture)
{
    // Four solid blocks, so a smooth stretch keeps each block's colour inside it.
    const TColor colours[] = {clRed, clBlue, 0x00FF00, clWhite};
    for (int i = 0; i < 4; ++i) {
        form->canvas().Brush.SetColor(colours[i]);
        // Block i goes to column i % 2 and row i / 2: top left, top right, bottom left, bottom
        // right.
        const int x = 100 + (i % 2) * 50, y = 100 + (i / 2) * 50;
        form->canvas().FillRect({x, y, x + 50, y + 50});
    }
    PicturePanel *p = capture(100, 100, 201, 201); // 100 x 100
    ASSERT_NE(p, nullptr);
    // Stretches by 4 across and 3 down, so each 50 x 50 block becomes 200 x 150 and the centres
    // sampled below are (100,75), (300,75), (100,225) and (300,225).
    p->setGeometry(0, 0, 400, 300);
    const QImage shown = p->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(400, 300));
    for (int i = 0; i < 4; ++i) {
        const int cx = 100 + (i % 2) * 200, cy = 75 + (i / 2) * 150;
        EXPECT_EQ(shown.pixel(cx, cy), toRgb32(colours[i])) << i;
    }
    // The seam between blocks is blended, not a hard step: smooth transform is on.
    const QRgb seam = shown.pixel(200, 75);
    EXPECT_NE(seam, toRgb32(colours[0]));
    EXPECT_NE(seam, toRgb32(colours[1]));
}

TEST_F(CaptureTest, PanelPaintsFullDeviceResolution)
{
    // These 38 x 18 device pixels at ratio 2 fill a panel of 19 x 9 logical ones. No channel
    // exceeds 222, so nothing wraps and neighbours all differ; a panel that painted at logical
    // resolution would lose detail and fail the comparison.
    QImage picture(38, 18, QImage::Format_RGB32);
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 38; ++x)
            picture.setPixel(x, y, qRgb(x * 6, y * 13, (x + y) * 4));
    picture.setDevicePixelRatio(2.0);
    // A local panel is destroyed before TearDown() deletes the form, and Qt takes it off its
    // parent's child list then, so it is not deleted twice.
    PicturePanel panel(form.get(), picture);
    panel.setGeometry(0, 0, 19, 9);
    QImage target(38, 18, QImage::Format_RGB32);
    target.setDevicePixelRatio(2.0);
    target.fill(Qt::black);
    panel.render(&target);
    target.setDevicePixelRatio(1.0);
    picture.setDevicePixelRatio(1.0);
    EXPECT_EQ(target, picture);
}

// ---- auto-save ----

TEST_F(CaptureTest, AutoSaveWritesNumberedBitmapsOfThePanels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + QLatin1Char('/');
    useDataDir(data);

    // Unchecked: panels but no files, and no number used up.
    ASSERT_FALSE(form->captureStorageChecked());
    capture(10, 10, 60, 60);
    EXPECT_TRUE(bmpFiles(dir.path()).isEmpty());
    EXPECT_EQ(form->CaptureCount, 0);
    EXPECT_TRUE(form->CaptureFileName.isEmpty());

    form->N35Click();
    const QRect regions[] = {{100, 100, 199, 99}, {20, 300, 64, 31}, {500, 40, 10, 250}};
    for (const QRect &r : regions) {
        // The extra 1 undoes the pixel a capture loses: left 100 and width 199 need a release at
        // 300.
        PicturePanel *p = capture(r.left(), r.top(), r.left() + r.width() + 1, r.top() + r.height() + 1);
        ASSERT_NE(p, nullptr);
    }
    EXPECT_EQ(bmpFiles(dir.path()), (QStringList{"0001.bmp", "0002.bmp", "0003.bmp"}));
    EXPECT_EQ(form->CaptureCount, 3);
    EXPECT_EQ(form->CaptureFileName, data + "0003.bmp");
    for (int i = 0; i < 3; ++i) {
        const QString name = data + CaptureGeometry::captureFileName(i + 1);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(2), QByteArray("BM")) << i;
        f.close();
        const QImage saved(name, "BMP");
        const QRect &r = regions[i];
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), region(r.x(), r.y(), r.width(), r.height())) << i;
        // Index 0 is the panel captured while saving was off, so file i + 1 belongs to panel i +
        // 1.
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
                  form->Panels[size_t(i) + 1]->picture().convertToFormat(QImage::Format_RGB32));
    }

    // Unchecked again: nothing more is written.
    form->N35Click();
    capture(10, 10, 60, 60);
    EXPECT_EQ(bmpFiles(dir.path()).size(), 3);
    EXPECT_EQ(form->CaptureCount, 3);
}

TEST_F(CaptureTest, AutoSaveNeverReplacesAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString data = dir.path() + QLatin1Char('/');
    // Numbers 1 and 3 are taken before the overlay exists, leaving a gap at 2. The captures must
    // fill the gap and then step over 3.
    for (const char *name : {"0001.bmp", "0003.bmp"}) {
        QFile f(data + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("an earlier lesson");
    }
    useDataDir(data);
    form->N35Click();
    capture(100, 100, 300, 200);
    EXPECT_EQ(form->CaptureCount, 2);
    EXPECT_EQ(form->CaptureFileName, data + "0002.bmp");
    capture(100, 100, 300, 200);
    // The count is the last number used, not the number of files saved: two captures have taken it
    // to 4.
    EXPECT_EQ(form->CaptureCount, 4);
    EXPECT_EQ(bmpFiles(dir.path()), (QStringList{"0001.bmp", "0002.bmp", "0003.bmp", "0004.bmp"}));
    for (const char *name : {"0001.bmp", "0003.bmp"}) {
        QFile f(data + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("an earlier lesson")) << name;
    }
    EXPECT_FALSE(QImage(data + "0004.bmp").isNull());
}

TEST_F(CaptureTest, UnwritableDataDirectoryStillShowsThePanel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A folder cannot exist below a plain file, so saving fails whatever rights the user running
    // the test has.
    const QString plainFile = dir.path() + "/not-a-folder";
    {
        QFile f(plainFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString data = plainFile + "/captures/";
    useDataDir(data);
    form->N35Click();
    testing::internal::CaptureStderr();
    PicturePanel *p = capture(100, 100, 300, 200);
    // Collected before any ASSERT can leave the test, so stderr is not left redirected for the
    // tests that follow.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size(), QSize(199, 99));
    EXPECT_TRUE(dialogs.errorBoxes.isEmpty());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    // A failed save still uses up its number, and the next capture goes on to 2 although 0001.bmp
    // was not written.
    EXPECT_EQ(form->CaptureCount, 1);
    EXPECT_EQ(form->CaptureFileName, data + "0001.bmp");
    // One newline means one line of complaint for the capture, sent to stderr and not to a dialog
    // that would interrupt the lesson.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("0001.bmp"), std::string::npos) << err;
    EXPECT_FALSE(QFileInfo::exists(data + "0001.bmp"));
    capture(100, 100, 300, 200);
    EXPECT_EQ(form->CaptureCount, 2);
}

// ---- handles ----

TEST_F(CaptureTest, CursorShowsTheZoneUnderThePointer)
{
    PicturePanel *p = capture(100, 100, 300, 200);
    ASSERT_NE(p, nullptr);
    // Away from the corner where panels appear, so local and overlay coordinates differ. In the
    // 199 x 99 panel, 196 and 96 lie as close to the far edges as 2 does to the near ones.
    p->move(100, 100);
    const std::pair<QPoint, Qt::CursorShape> cases[] = {
        {{2, 50}, Qt::SizeHorCursor},    {{196, 50}, Qt::SizeHorCursor},  {{100, 2}, Qt::SizeVerCursor},
        {{100, 96}, Qt::SizeVerCursor},  {{2, 2}, Qt::SizeFDiagCursor},   {{196, 96}, Qt::SizeFDiagCursor},
        {{196, 2}, Qt::SizeBDiagCursor}, {{2, 96}, Qt::SizeBDiagCursor},  {{100, 50}, Qt::SizeAllCursor},
    };
    for (const auto &[local, shape] : cases) {
        toPanel(p, QEvent::MouseMove, Qt::NoButton, Qt::NoButton, p->pos() + local);
        EXPECT_EQ(p->cursor().shape(), shape) << local.x() << "," << local.y();
    }
    EXPECT_EQ(form->DragMode, 0);
    EXPECT_EQ(p->geometry(), QRect(100, 100, 199, 99));
}

TEST_F(CaptureTest, HandleDrags)
{
    // local is the press point in panel pixels, delta the pointer's travel, and expected the final
    // x, y, width and height on the overlay.
    struct Case { const char *what; QPoint local; QPoint delta; QRect expected; };
    // A dragged side moves while the opposite one stays: the top-left corner moved by (-20,-10)
    // gives x 80, y 90 and 199 + 20 by 99 + 10. In the last case the right edge stays at 299 and
    // the width stops at 16, so x is 299 - 16 = 283 instead of the panel turning inside out.
    const Case cases[] = {
        {"right side", {196, 50}, {50, 0}, {100, 100, 249, 99}},
        {"top-left corner", {2, 2}, {-20, -10}, {80, 90, 219, 109}},
        {"bottom-right corner", {196, 96}, {30, 40}, {100, 100, 229, 139}},
        {"top-right corner", {196, 2}, {30, -40}, {100, 60, 229, 139}},
        {"bottom-left corner", {2, 96}, {-30, 40}, {70, 100, 229, 139}},
        {"left side", {2, 50}, {40, 0}, {140, 100, 159, 99}},
        {"bottom side", {100, 96}, {0, -30}, {100, 100, 199, 69}},
        {"middle", {100, 50}, {-60, 45}, {40, 145, 199, 99}},
        {"left side past the right", {2, 50}, {400, 0}, {283, 100, 16, 99}},
    };
    for (const Case &c : cases) {
        makeForm();
        PicturePanel *p = capture(100, 100, 300, 200);
        ASSERT_NE(p, nullptr);
        p->move(100, 100);
        dragPanel(p, c.local, c.delta);
        EXPECT_EQ(p->geometry(), c.expected) << c.what;
        EXPECT_EQ(form->DragMode, 0) << c.what;
        // The overlay saw none of it.
        EXPECT_EQ(form->canvasImage(), form->Background) << c.what;
        EXPECT_EQ(form->Panels.size(), 1u) << c.what;
        EXPECT_FALSE(form->Pressed) << c.what;
    }
}

// The other buttons never drag; the secondary one opens the overlay's menu, as it does
// on the overlay.
TEST_F(CaptureTest, OnlyThePrimaryButtonDrags)
{
    PicturePanel *p = capture(100, 100, 300, 200);
    ASSERT_NE(p, nullptr);
    p->move(100, 100);
    for (Qt::MouseButton b : {Qt::RightButton, Qt::MiddleButton}) {
        // The press is on the right-side handle, where the primary button would widen the panel to
        // 249.
        dragPanel(p, {196, 50}, {50, 0}, b);
        EXPECT_EQ(p->geometry(), QRect(100, 100, 199, 99)) << int(b);
        EXPECT_EQ(form->DragMode, 0);
        EXPECT_EQ(form->PopupMenu1->isVisible(), b == Qt::RightButton) << int(b);
        // Closed so that the middle button's turn does not find the menu still open from the right
        // button's.
        form->PopupMenu1->hide();
    }
}

// Through the window, as the platform delivers events: once pressed, the panel keeps
// receiving moves even far outside itself.
TEST_F(CaptureTest, PanelKeepsThePointerDuringADrag)
{
    form->show();
    PicturePanel *p = capture(100, 100, 300, 200);
    ASSERT_NE(p, nullptr);
    p->move(100, 100);
    // A widget has no window handle until its native window is created, which show() has done
    // above.
    QWindow *win = form->windowHandle();
    ASSERT_NE(win, nullptr);
    // Sends to the window and lets Qt choose the receiving widget, including its rule that the
    // pressed widget keeps the pointer. toPanel() addresses the panel directly and would not
    // exercise that.
    auto sendWin = [&](QEvent::Type type, Qt::MouseButton b, Qt::MouseButtons held, QPoint pos) {
        QMouseEvent e(type, QPointF(pos), win->mapToGlobal(QPointF(pos)), b, held, Qt::NoModifier);
        QApplication::sendEvent(win, &e);
    };
    sendWin(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {296, 150});
    EXPECT_EQ(p->cursor().shape(), Qt::SizeHorCursor);
    sendWin(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, {296, 150});
    for (QPoint pos : {QPoint(400, 200), QPoint(600, 500), QPoint(700, 600)})
        sendWin(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, pos);
    sendWin(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, {700, 600});
    // The pointer went from x 296 to 700, which adds 404 to the width. Its 450 pixels of downward
    // travel count for nothing on a side handle.
    EXPECT_EQ(p->geometry(), QRect(100, 100, 199 + 404, 99));
    EXPECT_EQ(form->DragMode, 0);
    EXPECT_FALSE(form->PenDown);
    EXPECT_EQ(form->canvasImage(), form->Background);
}

} // namespace
