// A repaint rebuilds only what changed since the last one. Random sessions of
// strokes, shapes, moves, cancels and boards check that it still gives exactly the
// pixels of a repaint from scratch.
#include "FormFixture.h"

#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Where two pictures differ: the count and the bounding box, for a readable failure.
std::string differences(const QImage &a, const QImage &b)
{
    if (a == b)
        return "same";
    if (a.size() != b.size())
        return "sizes differ";
    QRect box;
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y)) {
                ++count;
                box |= QRect(x, y, 1, 1);
            }
    if (!count)
        return "same";
    return std::to_string(count) + " pixels in " + std::to_string(box.x()) + "," + std::to_string(box.y()) + " " +
           std::to_string(box.width()) + "x" + std::to_string(box.height());
}

class ShapeDamageTest : public FormTest {
protected:
    std::mt19937 rng;

    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    QPoint anywhere()
    {
        const QSize s = screenSize();
        // Now and then past the edges, where shapes are clipped.
        return {pick(-40, s.width() + 40), pick(-40, s.height() + 40)};
    }

    void randomPen()
    {
        static const int widths[] = {1, 1, 2, 3, 5, 10};
        static const TColor colours[] = {clBlue, clRed, clBlack, clWhite, 0x00FF00, 0x336699};
        form->canvas().Pen.Width = widths[pick(0, 5)];
        form->canvas().Pen.Color = colours[pick(0, 5)];
        form->canvas().Pen.Style = pick(0, 3) ? psSolid : psDot;
    }

    void randomDrag(int steps)
    {
        const QPoint a = anywhere();
        pressHard();
        press(a.x(), a.y());
        QPoint p = a;
        for (int i = 0; i < steps; ++i) {
            p = pick(0, 2) ? p + QPoint(pick(-60, 60), pick(-60, 60)) : anywhere();
            pressHard();
            if (ink == Ink::Brush)
                now += pick(1, 40);
            move(p.x(), p.y());
        }
        release(p.x(), p.y());
    }
    // With varying ink, the pen's strokes get a random pressure at every point, as a
    // stylus gives, or the brush's widths from random speeds; without, nothing changes.
    enum class Ink { Plain, Pressure, Brush };
    Ink ink = Ink::Plain;
    long long now = 0;
    void pressHard()
    {
        if (ink == Ink::Pressure)
            form->Pressure = pick(0, 100) / 100.0;
    }
    void useInk(Ink kind)
    {
        ink = kind;
        auto *pen = static_cast<PenTool *>(form->toolFor(ToolPen));
        pen->setBrushTip(kind == Ink::Brush);
        pen->setClock([this] { return now; });
    }

    // Sixty random steps for each of seeds 1 to `seeds`, each on a new window (set up
    // further by `prepare`, if given): every rebuilt picture, and the picture at each
    // seed's end, must be a full repaint's. `checked` counts the rebuilt pictures compared.
    void compareRandomStepsWithFullRepaints(unsigned seeds, const std::function<void(unsigned)> &prepare,
                                            int &checked)
    {
        for (unsigned seed = 1; seed <= seeds; ++seed) {
            makeForm();
            if (prepare)
                prepare(seed);
            rng.seed(seed);
            for (int step = 0; step < 60; ++step) {
                SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
                const bool rebuilt = randomStep();
                if (rebuilt) {
                    ASSERT_EQ(differences(form->canvasImage(), fullRepaint()), "same") << "seed " << seed << " step " << step;
                    ++checked;
                }
            }
            form->Repaint();
            ASSERT_EQ(differences(form->canvasImage(), fullRepaint()), "same") << "seed " << seed << " at the end";
        }
    }

    // A point that the move tool picks some shape at, if one is easy to find.
    bool grabPoint(QPoint &out)
    {
        const int n = form->Shapes->Count();
        if (n == 0)
            return false;
        const sUnit *node = form->Shapes->Head;
        for (int i = pick(0, n - 1); i > 0; --i)
            node = node->Next;
        const Unit *s = node->Shape;
        const QPoint candidates[] = {{(s->X1 + s->X2) / 2, s->Y1}, {s->X1, (s->Y1 + s->Y2) / 2},
                                     {(s->X1 + s->X2) / 2, (s->Y1 + s->Y2) / 2}};
        for (const QPoint &c : candidates)
            if (form->Shapes->FindAt(c.x(), c.y()) && QRect(QPoint(0, 0), screenSize()).contains(c)) {
                out = c;
                return true;
            }
        return false;
    }

    // One random step; returns true when it ended with the canvas rebuilt, so the
    // canvas must equal a repaint from scratch.
    bool randomStep()
    {
        switch (pick(0, 9)) {
        case 0:
        case 1: { // a freehand stroke
            randomPen();
            form->Tool = ToolPen;
            randomDrag(pick(1, 6));
            return false;
        }
        case 2:
        case 3:
        case 4: { // a shape
            static const int tools[] = {ToolLine, ToolRect, ToolEllipse, ToolArrow, ToolChain, ToolText};
            randomPen();
            form->Tool = tools[pick(0, 5)];
            if (form->Tool == ToolText)
                form->TextArmed = true;
            const bool repaints = !form->BoardMode &&
                                  (form->Tool == ToolLine || form->Tool == ToolRect || form->Tool == ToolEllipse);
            const QImage before = form->canvasImage().copy();
            const int count = form->Shapes->Count();
            randomDrag(pick(0, 5));
            if (form->BoardMode && form->Tool != ToolChain && form->Shapes->Count() > count) {
                // On a board the drag leaves only the finished shape behind.
                QImage expected = before;
                RasterCanvas c(&expected);
                c.Brush.SetStyle(bsClear);
                form->Shapes->Newest()->Draw(c);
                EXPECT_EQ(differences(form->canvasImage(), expected), "same");
            }
            return repaints;
        }
        case 5:
        case 6: { // a move-tool drag
            QPoint at;
            if (!grabPoint(at))
                return false;
            form->Tool = ToolMove;
            press(at.x(), at.y());
            if (!form->Pressed)
                return false;
            QPoint p = at;
            for (int i = pick(1, 4); i > 0; --i) {
                p += QPoint(pick(-80, 80), pick(-80, 80));
                move(p.x(), p.y());
                // Rebuilt, with the dragged shape drawn once more on top, on a board too.
                QImage expected = fullRepaint();
                RasterCanvas c(&expected);
                c.Brush.SetStyle(bsClear);
                form->CurrentShape->Draw(c);
                EXPECT_EQ(differences(form->canvasImage(), expected), "same");
            }
            // The release draws every shape over the canvas as it is.
            const QImage expected = drawAllOver(form->canvasImage());
            release(p.x(), p.y());
            EXPECT_EQ(differences(form->canvasImage(), expected), "same");
            return false;
        }
        case 7: { // undo, now and then redo
            const bool redo = pick(0, 2) == 0;
            const bool acts = redo ? form->scene().canRedo() : form->scene().canUndo();
            if (redo)
                form->RedoClick();
            else
                form->DeleteClick();
            return acts;
        }
        case 8: // a board now and then; a clear (back to the desktop from a board)
            if (pick(0, 3) == 0) {
                if (pick(0, 1))
                    form->N15Click();
                else
                    form->N20Click();
                return true;
            }
            if (pick(0, 2) == 0) {
                form->N4Click();
                return true;
            }
            return false;
        default:
            form->Repaint();
            return true;
        }
    }
};

TEST_F(ShapeDamageTest, RepaintGivesThePixelsOfAFullRepaint)
{
    int checked = 0;
    compareRandomStepsWithFullRepaints(24, nullptr, checked);
    EXPECT_GT(checked, 100);
}

// The same with the pen's strokes of varying width: a stylus's pressure, the brush tip.
TEST_F(ShapeDamageTest, RepaintGivesThePixelsOfAFullRepaintWithVaryingInk)
{
    int checked = 0;
    compareRandomStepsWithFullRepaints(16, [this](unsigned seed) { useInk(seed % 2 ? Ink::Pressure : Ink::Brush); },
                                       checked);
    EXPECT_GT(checked, 60);
}

// Dragging one shape among many rebuilds about its old and new places, not the screen.
TEST_F(ShapeDamageTest, AMoveStepTouchesLittleMoreThanTheShape)
{
    rng.seed(99);
    form->Tool = ToolRect;
    for (int i = 0; i < 40; ++i) {
        const QPoint a = anywhere();
        drag(a.x(), a.y(), a.x() + pick(20, 80), a.y() + pick(20, 80), 1);
    }
    form->Tool = ToolRect;
    drag(300, 300, 340, 330, 1);
    form->Tool = ToolMove;
    press(320, 300);
    ASSERT_TRUE(form->Pressed);
    QRegion painted;
    form->canvas().onDamage = [&](const QRect &r) { painted += r; };
    move(330, 305);
    release(330, 305);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    const QRect b = painted.boundingRect();
    EXPECT_LE(b.width(), 70);
    EXPECT_LE(b.height(), 60);
}

// A shape dragged over and under others: every step shows the page with the shape on
// top, even after something else changed the page in the middle of the drag, and the
// release leaves exactly the page's own pixels, the newer shapes covering it again.
TEST_F(ShapeDamageTest, ADragAmongOverlappingShapesEndsAsAFullRepaint)
{
    form->canvas().Pen.Width = 5;
    form->canvas().Pen.Color = clRed;
    form->Tool = ToolRect;
    drag(200, 200, 320, 280, 1); // the one dragged: its top edge is hit at (260, 200)
    form->canvas().Pen.Color = clBlue;
    form->Tool = ToolLine;
    drag(150, 240, 450, 240, 1); // newer than the rectangle, across it
    form->canvas().Pen.Width = 3;
    form->canvas().Pen.Color = 0x00AA00;
    form->Tool = ToolPen;
    drag(380, 150, 380, 400, 8);
    form->Tool = ToolEllipse;
    drag(330, 180, 420, 300, 1);
    Unit *dragged = form->Shapes->FindAt(260, 200);
    ASSERT_NE(dragged, nullptr);
    ASSERT_NE(dragged, form->Shapes->Newest());

    const auto expectShownOnTop = [&](const char *when) {
        QImage expected = fullRepaint();
        RasterCanvas c(&expected);
        c.Brush.SetStyle(bsClear);
        dragged->Draw(c);
        EXPECT_EQ(differences(form->canvasImage(), expected), "same") << when;
    };
    form->Tool = ToolMove;
    press(260, 200);
    ASSERT_EQ(form->CurrentShape, dragged);
    const QPoint path[] = {{280, 210}, {320, 215}, {360, 230}, {365, 232}, {330, 260}};
    for (const QPoint &p : path) {
        move(p.x(), p.y());
        expectShownOnTop("during the drag");
    }
    // Something else adds an item while the button is held (a command, another input).
    auto *late = new UnitLine;
    late->Pen.Width = 10;
    late->Pen.Color = clBlack;
    late->SetStart(300, 150);
    late->SetEnd(380, 330);
    form->scene().addItems({late});
    move(340, 250);
    expectShownOnTop("after the page changed");
    move(350, 255);
    expectShownOnTop("the step after that");
    release(350, 255);
    EXPECT_EQ(differences(form->canvasImage(), fullRepaint()), "same");
    form->Repaint();
    EXPECT_EQ(differences(form->canvasImage(), fullRepaint()), "same");
    // Undo takes the whole drag back in one step.
    form->DeleteClick();
    EXPECT_EQ(form->Shapes->FindAt(260, 200), dragged);
}

} // namespace
