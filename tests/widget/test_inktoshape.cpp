// Ink to shape on the overlay: with "图形识别" on, a pen stroke that is clearly a shape
// becomes that shape as one step that undo turns back into the stroke; with it off only
// a stroke held still at its end does; writing stays writing.
#include "FormFixture.h"

#include "scene/UnitLink.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"

#include <cmath>
#include <vector>

namespace {

class InkToShapeTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        pen()->setClock([this] { return now; });
    }
    PenTool *pen() const { return static_cast<PenTool *>(form->toolFor(ToolPen)); }
    // A rectangle drawn by a slightly unsteady hand, ending where it began.
    void drawRectangle(int l, int t, int r, int b, bool holdAtEnd = false)
    {
        std::vector<QPoint> path;
        const QPoint corners[] = {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 20; ++i) {
                const QPoint a = corners[c], z = corners[c + 1];
                const int wob = (i * 7 + c * 3) % 5 - 2;
                path.push_back(a + (z - a) * i / 20 + QPoint(wob * (a.y() == z.y() ? 0 : 1), wob * (a.x() == z.x() ? 0 : 1)));
            }
        path.push_back(corners[4] + QPoint(6, 1));
        press(path.front().x(), path.front().y());
        for (const QPoint &p : path) {
            now += 8;
            move(p.x(), p.y());
        }
        if (holdAtEnd)
            now += PenTool::kHoldMs + 50;
        release(path.back().x(), path.back().y());
    }
    template <typename T> int itemsOf() const
    {
        int n = 0;
        if (const sUnit *p = form->Shapes->Head) {
            do {
                n += dynamic_cast<T *>(p->Shape) != nullptr;
                p = p->Next;
            } while (p != form->Shapes->Head);
        }
        return n;
    }
    long long now = 1000;
};

} // namespace

TEST_F(InkToShapeTest, OnAStrokeBecomesItsShapeAndUndoGivesTheStrokeBack)
{
    form->menuAction("InkToShape")->trigger();
    ASSERT_TRUE(form->menuAction("InkToShape")->isChecked());
    drawRectangle(100, 100, 400, 300);
    ASSERT_EQ(form->Shapes->Count(), 1);
    ASSERT_EQ(itemsOf<UnitRect>(), 1);
    // Drawn in the pen's colour, its sides straight where the hand wobbled.
    EXPECT_EQ(pixel(250, 100), qRgb(0, 0, 255));
    EXPECT_EQ(pixel(250, 299) == qRgb(0, 0, 255) || pixel(250, 300) == qRgb(0, 0, 255) || pixel(250, 301) == qRgb(0, 0, 255), true);
    EXPECT_EQ(form->canvasImage(), fullRepaint());

    form->DeleteClick();
    EXPECT_EQ(itemsOf<UnitRect>(), 0);
    EXPECT_EQ(itemsOf<UnitStroke>(), 1);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    form->RedoClick();
    EXPECT_EQ(itemsOf<UnitRect>(), 1);
    EXPECT_EQ(itemsOf<UnitStroke>(), 0);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
    // Undo once gives the stroke, twice takes it away.
    form->DeleteClick();
    form->DeleteClick();
    EXPECT_EQ(form->Shapes->Count(), 0);
    EXPECT_EQ(form->canvasImage(), fullRepaint());
}

TEST_F(InkToShapeTest, OffOnlyAStrokeHeldStillAtItsEndBecomesAShape)
{
    ASSERT_FALSE(pen()->inkToShape());
    drawRectangle(100, 100, 400, 300);
    EXPECT_EQ(itemsOf<UnitStroke>(), 1);
    EXPECT_EQ(itemsOf<UnitRect>(), 0);
    drawRectangle(450, 100, 700, 300, true);
    EXPECT_EQ(itemsOf<UnitStroke>(), 1);
    EXPECT_EQ(itemsOf<UnitRect>(), 1);
}

TEST_F(InkToShapeTest, WritingStaysWritingWhileOn)
{
    form->menuAction("InkToShape")->trigger();
    // 口 written small, and a short 横.
    drawRectangle(100, 100, 150, 150);
    drag(200, 120, 280, 118, 10);
    EXPECT_EQ(itemsOf<UnitStroke>(), 2);
    EXPECT_EQ(form->Shapes->Count(), 2);
}
