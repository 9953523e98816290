// The shape tools and cancel on a real overlay window: gestures in and out of board
// mode with pixel checks, the text boxes, and the pen each shape keeps.
#include "FormFixture.h"

#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "scene/UnitLink.h"
#include "tests/support/RingCheck.h"

#include <QAction>
#include <QLineEdit>

namespace {

const QRgb kBlue = toRgb32(clBlue);
const QRgb kRed = toRgb32(clRed);

class ShapeToolsTest : public FormTest {
protected:
    QImage canvasCopy() { return form->canvasImage().copy(); }

    // The white board page, kept on the tool chosen before it.
    void enterBoard()
    {
        const int tool = form->Tool;
        const TColor ink = form->canvas().Pen.Color;
        form->N15Click();
        form->Tool = tool;
        form->canvas().Pen.Color = ink;
    }

    void stroke(int x1, int y1, int x2, int y2)
    {
        const int tool = form->Tool;
        form->Tool = ToolPen;
        drag(x1, y1, x2, y2, 3);
        form->Tool = tool;
    }

    // True when a pixel within two of (x, y) has colour c (ellipses and thick pens
    // land a pixel either way of the ideal curve).
    bool colourNear(int x, int y, QRgb c) const
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (pixel(x + dx, y + dy) == c)
                    return true;
        return false;
    }

    void trigger(const char *item) { form->menuAction(item)->trigger(); }
};

struct ToolCase {
    const char *name;
    void (TForm1::*choose)();
    int kind;
    bool repaints; // outside board mode the release repaints from the snapshot
    int onX, onY;  // a point of the finished figure for a drag (100,100)-(300,200)
};

const ToolCase kTools[] = {
    {"line", &TForm1::LineClick, 1, true, 200, 150},
    {"rectangle", &TForm1::RecttClick, 2, true, 200, 100},
    {"ellipse", &TForm1::N18Click, 6, true, 200, 100},
    {"arrow", &TForm1::N24Click, 9, false, 200, 150},
    {"closed line", &TForm1::N23Click, 8, false, 200, 150},
};

TEST_F(ShapeToolsTest, EachToolMakesItsShapeOutsideBoardMode)
{
    for (const ToolCase &t : kTools) {
        makeForm();
        stroke(50, 400, 500, 400);
        ASSERT_EQ(pixel(300, 400), kBlue);
        (form.get()->*t.choose)();
        drag(100, 100, 300, 200, 5);
        SCOPED_TRACE(t.name);
        // The stroke is an item too; a closed line adds its freehand path and its segment.
        ASSERT_EQ(form->Shapes->Count(), t.kind == 8 ? 3 : 2);
        Unit *s = form->Shapes->Newest();
        EXPECT_EQ(form->CurrentShape, s);
        EXPECT_EQ(s->Kind, t.kind);
        EXPECT_EQ((std::vector<int>{s->X1, s->Y1, s->X2, s->Y2}), (std::vector<int>{100, 100, 300, 200}));
        EXPECT_FALSE(form->Pressed);
        EXPECT_TRUE(colourNear(t.onX, t.onY, kBlue));
        // The stroke survives the release, repainted or not.
        EXPECT_EQ(pixel(300, 400), kBlue);
        if (t.repaints) {
            EXPECT_EQ(form->canvasImage(), fullRepaint());
        }
    }
}

TEST_F(ShapeToolsTest, RectangleOutlineAndUntouchedInside)
{
    form->RecttClick();
    drag(100, 100, 300, 200);
    for (int x = 100; x < 300; x += 10) {
        EXPECT_EQ(pixel(x, 100), kBlue) << x;
        EXPECT_EQ(pixel(x, 199), kBlue) << x;
    }
    for (int y = 100; y < 200; y += 10) {
        EXPECT_EQ(pixel(100, y), kBlue) << y;
        EXPECT_EQ(pixel(299, y), kBlue) << y;
    }
    for (int y = 110; y < 190; y += 7)
        for (int x = 110; x < 290; x += 13)
            ASSERT_EQ(pixel(x, y), bg(x, y)) << x << "," << y;
}

// The outline that follows the pointer is a preview: whatever the path, the canvas
// afterwards is the canvas before plus the finished shape drawn once.
TEST_F(ShapeToolsTest, DragOutlinesLeaveNothingBehindOnABoard)
{
    for (const ToolCase &t : kTools) {
        makeForm();
        enterBoard();
        stroke(50, 400, 500, 400);
        (form.get()->*t.choose)();
        const QImage before = canvasCopy();
        press(100, 100);
        for (auto [x, y] : {std::pair{400, 300}, {150, 450}, {20, 30}, {350, 120}, {300, 200}})
            move(x, y);
        release(300, 200);
        SCOPED_TRACE(t.name);
        ASSERT_EQ(form->Shapes->Count(), t.kind == 8 ? 3 : 2);
        QImage expected = before.copy();
        RasterCanvas c(&expected);
        c.Brush.SetStyle(bsClear);
        if (t.kind == 8) {
            // The closed line's live segments are strokes and stay.
            c.Pen = form->canvas().Pen;
            c.MoveTo(100, 100);
            for (auto [x, y] : {std::pair{400, 300}, {150, 450}, {20, 30}, {350, 120}, {300, 200}})
                c.LineTo(x, y);
        }
        form->Shapes->Newest()->Draw(c);
        EXPECT_EQ(form->canvasImage(), expected);
        EXPECT_EQ(pixel(300, 400), kBlue); // no repaint on a board
    }
}

TEST_F(ShapeToolsTest, DragOutlinesLeaveNothingBehindOffTheBoardEither)
{
    form->N18Click();
    press(100, 100);
    move(500, 400);
    // The preview is on the canvas while dragging...
    EXPECT_TRUE(colourNear(300, 100, kBlue));
    move(200, 150);
    // ...and gone once the pointer moves on.
    EXPECT_EQ(pixel(300, 100), bg(300, 100));
    EXPECT_EQ(pixel(499, 250), bg(499, 250));
    release(200, 150);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
}

TEST_F(ShapeToolsTest, MoveToolDragsTheNewestShapeHitWithoutATrail)
{
    form->RecttClick();
    drag(100, 100, 300, 200);
    form->LineClick();
    drag(400, 100, 500, 300);
    form->Tool = ToolMove;
    // Empty space selects nothing.
    press(200, 150);
    EXPECT_FALSE(form->Pressed);
    EXPECT_EQ(form->CurrentShape, nullptr);
    release(200, 150);

    Unit *rect = form->Shapes->FindAt(200, 102);
    ASSERT_NE(rect, nullptr);
    press(200, 102);
    EXPECT_TRUE(form->Pressed);
    EXPECT_EQ(form->CurrentShape, rect);
    move(230, 122);
    EXPECT_EQ(pixel(230, 122), bg(230, 122)); // no line along the pointer's path
    move(260, 142);
    release(260, 142);
    EXPECT_EQ((std::vector<int>{rect->X1, rect->Y1, rect->X2, rect->Y2}), (std::vector<int>{160, 140, 360, 240}));
    EXPECT_EQ(form->Shapes->FindAt(200, 142), rect);
    EXPECT_EQ(form->Shapes->FindAt(200, 102), nullptr);
    EXPECT_EQ(pixel(120, 100), bg(120, 100));
    EXPECT_EQ(pixel(200, 140), kBlue);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
}

TEST_F(ShapeToolsTest, MoveToolOnABoardRepaintsTheBoard)
{
    enterBoard();
    form->RecttClick();
    drag(100, 100, 300, 200);
    stroke(50, 400, 500, 400);
    form->Tool = ToolMove;
    press(200, 101);
    for (auto [x, y] : {std::pair{260, 160}, {150, 300}, {400, 50}, {240, 141}})
        move(x, y);
    release(240, 141);
    // The board stays a board, the stroke stays, and the rectangle is only where it landed.
    EXPECT_TRUE(form->BoardMode);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    EXPECT_EQ(pixel(200, 100), qRgb(255, 255, 255));
    EXPECT_EQ(pixel(200, 140), kBlue);
    EXPECT_EQ(pixel(300, 400), kBlue);
    EXPECT_EQ(pixel(250, 159), qRgb(255, 255, 255)); // where the pointer passed
}

TEST_F(ShapeToolsTest, CancelUndoesNewestFirstAndRepaints)
{
    form->RecttClick();
    drag(100, 100, 300, 200);
    Unit *first = form->CurrentShape;
    drag(150, 150, 400, 300);
    Unit *second = form->CurrentShape;
    stroke(50, 400, 500, 400);
    // The stroke goes first, then the newer rectangle; the older one is current.
    trigger("Delete");
    EXPECT_EQ(form->Shapes->Count(), 2);
    EXPECT_EQ(pixel(300, 400), bg(300, 400));
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    trigger("Delete");
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(form->CurrentShape, first);
    EXPECT_FALSE(form->Shapes->Contains(second));
    EXPECT_EQ(pixel(390, 150), bg(390, 150));
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    trigger("Delete");
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_EQ(form->CurrentShape, nullptr);
    EXPECT_EQ(form->canvasImage(), form->Background);
    // With nothing left to undo nothing changes.
    trigger("Delete");
    EXPECT_EQ(form->canvasImage(), form->Background);
}

TEST_F(ShapeToolsTest, CancelOnABoardKeepsTheBoardAndNeverReachesTheDesktop)
{
    form->LineClick();
    drag(10, 10, 60, 60);
    enterBoard();
    drag(100, 100, 300, 200);
    EXPECT_EQ(pixel(10, 300), qRgb(255, 255, 255));
    trigger("Delete");
    EXPECT_TRUE(form->BoardMode);
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    EXPECT_EQ(pixel(10, 300), qRgb(255, 255, 255));
    // The desktop page's line is not the board's to undo.
    trigger("Delete");
    EXPECT_TRUE(form->BoardMode);
    form->N4Click();
    EXPECT_FALSE(form->BoardMode);
    ASSERT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
}

// The ring holds each shape once at every step: a gesture's shape added twice (or an
// older one added in its place) fails here, not only under the leak checker.
TEST_F(ShapeToolsTest, CancelDuringAGestureIsIgnored)
{
    const auto sound = [this] { return pageProblem(form->scene().page()); };
    form->RecttClick();
    drag(100, 100, 300, 200);
    Unit *first = form->Shapes->Newest();
    ASSERT_NE(first, nullptr);
    press(50, 50);
    move(80, 90);
    trigger("Delete");
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(form->Shapes->Newest(), first);
    EXPECT_EQ(sound(), "");
    EXPECT_TRUE(form->Pressed);
    release(80, 90);
    EXPECT_EQ(form->Shapes->Count(), 2);
    EXPECT_EQ(sound(), "");
    // The newest item is the gesture's own rectangle, the first one stays just older.
    const Unit *second = form->Shapes->Newest();
    ASSERT_NE(second, first);
    EXPECT_EQ(QRect(QPoint(second->X1, second->Y1), QPoint(second->X2, second->Y2)), QRect(50, 50, 31, 41));
    EXPECT_EQ(form->Shapes->Head->Next->Shape, first);
    trigger("Delete");
    EXPECT_EQ(form->Shapes->Newest(), first);
    EXPECT_EQ(sound(), "");
    trigger("Delete");
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_EQ(sound(), "");
    EXPECT_EQ(form->canvasImage(), form->Background);
}

TEST_F(ShapeToolsTest, MoveKeyDuringAGestureWaitsForTheRelease)
{
    form->RecttClick();
    press(100, 100);
    move(200, 150);
    trigger("N14");
    EXPECT_EQ(form->Tool, ToolRect);
    move(300, 200);
    release(300, 200);
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(form->Shapes->Newest()->Kind, 2);
    EXPECT_EQ(form->Tool, ToolMove);
    // Between gestures it acts at once.
    form->LineClick();
    trigger("N14");
    EXPECT_EQ(form->Tool, ToolMove);
}

// Choosing another colour or width never changes shapes already drawn.
TEST_F(ShapeToolsTest, ShapesKeepThePenTheyWereDrawnWith)
{
    form->RecttClick();
    drag(100, 100, 300, 200);
    dialogs.colors.push_back(clRed);
    form->N5Click();
    form->N7Click();
    form->LineClick();
    drag(400, 300, 500, 350);
    EXPECT_EQ(pixel(200, 100), kBlue);
    EXPECT_EQ(pixel(200, 104), bg(200, 104)); // still 3 pixels wide
    EXPECT_EQ(pixel(450, 325), kRed);
    EXPECT_EQ(pixel(450, 329), kRed); // 10 pixels wide
    EXPECT_EQ(form->canvas().Pen.Color, clRed);
    EXPECT_EQ(form->canvas().Pen.Width, 10);
}

TEST_F(ShapeToolsTest, EachClosedLineStartsWhereItIsPressed)
{
    form->N23Click();
    press(100, 100);
    move(150, 100);
    move(200, 100);
    release(200, 100);
    EXPECT_TRUE(form->ChainDone);
    EXPECT_EQ(pixel(175, 100), kBlue);
    EXPECT_EQ(pixel(50, 50), bg(50, 50)); // no segment from the corner
    press(300, 300);
    move(300, 350);
    move(350, 350);
    release(350, 350);
    EXPECT_EQ(pixel(300, 320), kBlue);
    EXPECT_EQ(pixel(325, 325), kBlue); // the closing segment
    EXPECT_EQ(pixel(250, 200), bg(250, 200)); // nothing from the last stroke's end
    // Each closed line is its freehand path and its closing segment.
    EXPECT_EQ(form->Shapes->Count(), 4);
}

TEST_F(ShapeToolsTest, TextBoxesArePlacedByTheirOwnShapes)
{
    form->N19Click();
    drag(300, 160, 100, 100); // framed leftwards and upwards
    QPointer<QLineEdit> first = form->EditBox;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->geometry().topLeft(), QPoint(100, 100));
    EXPECT_EQ(first->width(), 200);
    EXPECT_EQ(first->font().pixelSize(), 40); // 30 points
    EXPECT_FALSE(first->hasFrame());
    EXPECT_EQ(first->parentWidget(), form.get());
    EXPECT_FALSE(form->TextArmed);
    EXPECT_EQ(form->canvas().Pen.Style, psSolid);
    // Placing a text repaints the page; the box paints nothing on the canvas.
    EXPECT_EQ(form->canvasImage(), form->Background);

    // Unarmed, the next press places nothing.
    drag(400, 400, 500, 450);
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(form->EditBox, first);

    form->N19Click();
    drag(100, 300, 300, 360);
    QPointer<QLineEdit> second = form->EditBox;
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);

    // Dragging the older text moves its own box only.
    form->Tool = ToolMove;
    press(200, 101);
    move(200, 121);
    release(200, 121);
    EXPECT_EQ(first->geometry().topLeft(), QPoint(100, 120));
    EXPECT_EQ(second->geometry().topLeft(), QPoint(100, 300));
    EXPECT_EQ(form->EditBox, second);
    EXPECT_TRUE(form->TextArmed); // redrawing a text arms the tool again

    // Undo puts the moved text back, then takes each box away, newest first; the
    // newest box still on the page is the current one.
    trigger("Delete");
    EXPECT_EQ(first->geometry().topLeft(), QPoint(100, 100));
    trigger("Delete");
    EXPECT_TRUE(second->isHidden());
    EXPECT_EQ(form->EditBox, first);
    trigger("Delete");
    EXPECT_TRUE(first->isHidden());
    EXPECT_EQ(form->EditBox, nullptr);
    // Redo brings the first box back where it was.
    trigger("Redo");
    EXPECT_FALSE(first->isHidden());
    EXPECT_EQ(form->EditBox, first);
}

class CountedRect : public UnitRect {
public:
    static int alive;
    CountedRect() { ++alive; }
    ~CountedRect() override { --alive; }
};
int CountedRect::alive = 0;

TEST_F(ShapeToolsTest, AShapeWhoseGestureNeverEndsIsFreed)
{
    auto *shape = new CountedRect;
    shape->SetStart(100, 100);
    form->Tool = ToolRect;
    form->CurrentShape = shape;
    form->Pressed = true;
    EXPECT_EQ(CountedRect::alive, 1);
    form.reset(); // closed mid-drag
    EXPECT_EQ(CountedRect::alive, 0);

    // The same through real events (the sanitizer build reports a leak or a double
    // free): a shape being drawn, then a listed shape being moved.
    makeForm();
    form->RecttClick();
    press(100, 100);
    move(200, 200);
    form.reset();
    makeForm();
    form->RecttClick();
    drag(100, 100, 300, 200);
    form->Tool = ToolMove;
    press(200, 101);
    move(220, 121);
    form.reset();
}

} // namespace
