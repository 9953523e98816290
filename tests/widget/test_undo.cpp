// Undo and redo through the window, over every kind of step, with the widgets that come
// and go with them (text boxes, picture panels), and ink that no repaint wipes.
#include "FormFixture.h"
#include "capture/PicturePanel.h"
#include "scene/Scene.h"
#include "shapes/Unit.h"

#include <QLineEdit>
#include <functional>
#include <string>

namespace {

constexpr QRgb kBlue = 0xFF0000FF;

class UndoTest : public FormTest {
protected:
    void trigger(const char *item) { form->menuAction(item)->trigger(); }

    void stroke(int x1, int y1, int x2, int y2)
    {
        form->Tool = ToolPen;
        drag(x1, y1, x2, y2, 3);
    }

    // What undo must give back: the items, the picture and which widgets show.
    struct State {
        std::vector<Unit *> items;
        QImage picture;
        std::vector<QWidget *> widgetsShown;
        bool board;
    };
    State state()
    {
        State s;
        if (const sUnit *n = form->Shapes->Head) {
            do {
                n = n->Prev;
                s.items.push_back(n->Shape);
            } while (n != form->Shapes->Head);
        }
        s.picture = form->canvasImage().copy();
        for (QWidget *w : form->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<PicturePanel *>(w))
                if (!w->isHidden())
                    s.widgetsShown.push_back(w);
        s.board = form->BoardMode;
        return s;
    }
    void expectState(const State &want, const std::string &where)
    {
        SCOPED_TRACE(where);
        const State now = state();
        EXPECT_EQ(now.items, want.items);
        EXPECT_TRUE(now.picture == want.picture);
        EXPECT_EQ(now.widgetsShown, want.widgetsShown);
        EXPECT_EQ(now.board, want.board);
    }
};

TEST_F(UndoTest, EveryKindOfStepIsUndoneAndRedoneOnTheDesktopAndOnABoard)
{
    struct Step {
        const char *name;
        std::function<void()> take;
    };
    const std::vector<Step> steps = {
        {"rectangle", [&] { form->RecttClick(); drag(100, 100, 300, 200); }},
        {"stroke", [&] { stroke(50, 400, 500, 420); }},
        {"move", [&] { form->Tool = ToolMove; drag(200, 101, 260, 161); }},
        {"text box", [&] {
             form->N19Click();
             drag(400, 100, 600, 140);
             form->EditBox->setText(QStringLiteral("作业"));
         }},
        {"panel", [&] { form->Tool = ToolCapture; drag(50, 300, 250, 380); }},
        {"clear", [&] { trigger("N4"); }},
    };
    for (const bool onBoard : {false, true}) {
        SCOPED_TRACE(onBoard ? "board" : "desktop");
        makeForm();
        if (onBoard)
            form->N15Click();
        std::vector<State> states{state()};
        for (const Step &s : steps) {
            s.take();
            // A clear on a board ends the board; the last state is the desktop page.
            states.push_back(state());
        }
        if (onBoard) {
            // Back on the desktop after the clear: its own history is empty.
            EXPECT_FALSE(form->BoardMode);
            EXPECT_FALSE(form->scene().canUndo());
            trigger("Delete");
            expectState(states.back(), "undo on the desktop reaches nothing of the board");
            form->N15Click();
            // The board comes back empty, as the clear left it; its history is its own.
            EXPECT_EQ(form->Shapes->Count(), 0);
            states.back() = state();
        }
        for (std::size_t i = steps.size(); i > 0; --i) {
            trigger("Delete");
            expectState(states[i - 1], std::string("undo ") + steps[i - 1].name);
        }
        for (std::size_t i = 1; i <= steps.size(); ++i) {
            trigger("Redo");
            expectState(states[i], std::string("redo ") + steps[i - 1].name);
        }
        // A new step after undo forgets the redo list, and the panel undone with it.
        trigger("Delete"); // the clear
        trigger("Delete"); // the panel
        QPointer<PicturePanel> panel = form->Panels.back();
        ASSERT_TRUE(panel && panel->isHidden());
        stroke(600, 300, 700, 350);
        EXPECT_FALSE(form->scene().canRedo());
        EXPECT_FALSE(panel);
        trigger("Redo");
        EXPECT_EQ(form->Shapes->Newest()->Kind, 4);
    }
}

TEST_F(UndoTest, InkSurvivesRepaintsAndNothingClearedComesBack)
{
    // A stroke survives a rectangle's release and the move of an older shape.
    form->LineClick();
    drag(600, 100, 700, 200);
    stroke(50, 400, 500, 400);
    form->RecttClick();
    drag(100, 100, 300, 200);
    ASSERT_EQ(pixel(300, 400), kBlue);
    form->Tool = ToolMove;
    drag(650, 151, 650, 300);
    EXPECT_EQ(pixel(300, 400), kBlue);
    EXPECT_EQ(form->canvasImage(), fullRepaint());

    // After a clear and a new rectangle, nothing cleared comes back.
    trigger("N4");
    form->RecttClick();
    drag(100, 500, 200, 550);
    EXPECT_EQ(form->Shapes->Count(), 1);
    EXPECT_EQ(pixel(300, 400), bg(300, 400));
    EXPECT_EQ(form->canvasImage(), fullRepaint());

    // A board survives cancel and move.
    form->N20Click();
    stroke(50, 300, 500, 300);
    form->RecttClick();
    drag(100, 100, 300, 200);
    form->Tool = ToolMove;
    drag(200, 101, 200, 151);
    trigger("Delete");
    EXPECT_TRUE(form->BoardMode);
    EXPECT_EQ(pixel(10, 10), qRgb(0, 0, 0));
    EXPECT_EQ(form->canvasImage(), fullRepaint());
}

} // namespace
