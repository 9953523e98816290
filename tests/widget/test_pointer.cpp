// The pointer handlers and the freehand pen on a real overlay window.
#include "FormFixture.h"

#include "scene/UnitLink.h"

#include <QMenu>

namespace {

using PointerTest = FormTest;

TEST_F(PointerTest, StartsWithThePenAndTheSnapshotShowing)
{
    EXPECT_EQ(form->Tool, ToolPen);
    EXPECT_FALSE(form->Pressed);
    ASSERT_NE(form->Shapes, nullptr);
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_EQ(form->canvas().Pen.Width, 3);
    EXPECT_EQ(form->canvas().Pen.Color, clBlue);
    EXPECT_EQ(form->canvasImage(), form->Background);
    EXPECT_EQ(form->ScreenRect, (TRect{0, 0, screenSize().width(), screenSize().height()}));
    EXPECT_TRUE(form->CaptureFileName.isEmpty());
}

// Once the first frame is on the screen the canvas gets pixels of its own, and the
// drawing paths are run through once so the first stroke finds them ready. None of
// that may change a pixel, leave damage behind or alter the pen.
TEST_F(PointerTest, AfterTheFirstFrameTheCanvasHasItsOwnUntouchedPixels)
{
    makeForm(QString(), true);
    const QImage snapshot = testBackground(screenSize());
    EXPECT_EQ(form->canvasImage().constBits(), form->Background.constBits()); // shared until then
    for (int i = 0; i < 20 && form->canvasImage().constBits() == form->Background.constBits(); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_NE(form->canvasImage().constBits(), form->Background.constBits());
    EXPECT_EQ(form->canvasImage(), snapshot);
    EXPECT_EQ(form->Background, snapshot);
    EXPECT_TRUE(form->canvas().takeDamage().isEmpty());
    EXPECT_EQ(form->canvas().Pen.Width, 3);
    EXPECT_EQ(form->canvas().Pen.Color, clBlue);
    EXPECT_EQ(form->canvas().Pen.Style, psSolid);
    EXPECT_EQ(form->canvas().Pen.Mode, pmCopy);

    press(100, 100);
    move(140, 100);
    release(140, 100);
    EXPECT_EQ(pixel(120, 100), qRgb(0, 0, 255));
    EXPECT_EQ(form->Background, snapshot); // the snapshot is never drawn on
}

// A teacher who starts drawing the moment the overlay appears: the stroke goes on from
// where the pointer was, and nothing is left in the corner where the drawing path is
// warmed.
TEST_F(PointerTest, AStrokeUnderWayWhenTheFirstFrameIsShownCarriesOn)
{
    makeForm(QString(), true);
    const QImage snapshot = testBackground(screenSize());
    press(200, 200);
    move(240, 200);
    for (int i = 0; i < 10; ++i) // the first frame and what runs after it
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(form->canvasImage().constBits(), form->Background.constBits());
    move(280, 200);
    release(280, 200);
    for (int x : {220, 260})
        EXPECT_EQ(pixel(x, 200), qRgb(0, 0, 255)) << x;
    EXPECT_EQ(form->canvasImage().copy(0, 0, 40, 40), snapshot.copy(0, 0, 40, 40));
    // No line from the corner to the stroke.
    EXPECT_EQ(form->canvasImage().copy(0, 40, 190, 150), snapshot.copy(0, 40, 190, 150));
}

TEST_F(PointerTest, StrokeDrawsBlueThreePixelSegments)
{
    press(100, 100);
    move(150, 100);
    move(150, 140);
    release(150, 140);
    const QRgb blue = toRgb32(clBlue);
    for (int x = 100; x <= 150; x += 5)
        EXPECT_EQ(pixel(x, 100), blue) << x;
    for (int dy : {-1, 0, 1})
        EXPECT_EQ(pixel(125, 100 + dy), blue) << dy;
    EXPECT_EQ(pixel(125, 103), bg(125, 103));
    for (int y = 100; y <= 140; y += 5)
        EXPECT_EQ(pixel(150, y), blue) << y;
    EXPECT_FALSE(form->PenDown);
    // After the release a move draws nothing.
    move(300, 300, Qt::NoButton);
    EXPECT_EQ(pixel(250, 250), bg(250, 250));
}

TEST_F(PointerTest, PressAndReleaseWithoutMoveLeavesNoMark)
{
    press(200, 200);
    release(200, 200);
    EXPECT_EQ(form->canvasImage(), form->Background);
}

TEST_F(PointerTest, SecondaryButtonNeverDrawsAndKeepsLastPosition)
{
    for (int tool : {ToolPen, ToolLine, ToolRect, ToolCapture}) {
        makeForm();
        form->Tool = tool;
        move(40, 50, Qt::NoButton);
        press(300, 300, Qt::RightButton);
        form->PopupMenu1->hide();
        release(300, 300, Qt::RightButton);
        move(40, 50, Qt::NoButton);
        EXPECT_EQ(form->LastX, 40);
        EXPECT_EQ(form->LastY, 50);
        EXPECT_FALSE(form->Pressed);
        EXPECT_EQ(form->canvasImage(), form->Background) << tool;
    }
}

TEST_F(PointerTest, SecondaryPressDuringStrokeIsIgnored)
{
    press(100, 100);
    send(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, 120, 100);
    EXPECT_FALSE(form->PopupMenu1->isVisible());
    EXPECT_TRUE(form->PenDown);
    release(120, 100);
}

TEST_F(PointerTest, MoveUpdatesLastPositionOnEveryMove)
{
    move(10, 20, Qt::NoButton);
    EXPECT_EQ(form->LastX, 10);
    EXPECT_EQ(form->LastY, 20);
    press(30, 40);
    EXPECT_EQ(form->LastX, 30);
    EXPECT_EQ(form->LastY, 40);
    release(30, 40);
}

TEST_F(PointerTest, DoubleClickTable)
{
    struct Case { bool shapeTool; bool board; bool chainDone; int before; int after; };
    const Case cases[] = {
        {true, false, false, ToolRect, ToolMove},
        {true, false, true, ToolRect, ToolMove},
        {true, true, false, ToolRect, ToolRect},
        {true, true, true, ToolRect, ToolPen},
        {false, false, false, ToolChain, ToolChain},
        {false, false, true, ToolChain, ToolPen},
        {false, true, false, ToolArrow, ToolArrow},
        {false, true, true, ToolArrow, ToolPen},
    };
    for (const Case &c : cases) {
        form->ShapeToolChosen = c.shapeTool;
        form->BoardMode = c.board;
        form->ChainDone = c.chainDone;
        form->Tool = c.before;
        form->FormDblClick();
        EXPECT_EQ(form->Tool, c.after) << c.shapeTool << c.board << c.chainDone;
    }
}

TEST_F(PointerTest, DoubleClickEventRunsTheSecondPressUnderTheNewTool)
{
    form->ShapeToolChosen = true;
    form->Tool = ToolRect;
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, 500, 500);
    EXPECT_EQ(form->Tool, ToolMove);
    // The press ran with the move tool on empty space: nothing selected, no gesture.
    EXPECT_FALSE(form->Pressed);
    release(500, 500);
}

} // namespace

namespace {

TEST_F(PointerTest, APressWhileAGestureIsOpenFinishesTheOldGestureFirst)
{
    // The release of the first drag never arrives (it went to another window).
    form->Tool = ToolRect;
    press(100, 100);
    move(200, 150);
    press(300, 300);
    EXPECT_EQ(form->Shapes->Count(), 1) << "the first rectangle was lost";
    release(350, 350);
    EXPECT_EQ(form->Shapes->Count(), 2);

    // The same when a double-click arrives first: it must not change the tool under
    // the open gesture.
    form->Tool = ToolChain;
    form->ChainDone = true;
    press(100, 100);
    move(150, 120);
    form->FormDblClick();
    // Its freehand path and its closing segment.
    EXPECT_EQ(form->Shapes->Count(), 4) << "the closed line was lost";
    EXPECT_EQ(form->Tool, ToolPen);
}

} // namespace
