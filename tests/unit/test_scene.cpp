// The scene without a window: tool steps on a small canvas through a host that has no
// widgets, the history of steps on the desktop page and on the boards, and the ring's
// ways of taking items out and back in at their own places.
#include "scene/Scene.h"
#include "tests/support/BareHost.h"
#include "scene/UnitLink.h"
#include "shapes/InkTools.h"
#include "shapes/LaserTool.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"

#include <QImage>
#include <functional>
#include <memory>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The test picture: a pattern in which any shifted or missing pixel shows.
QImage pattern(QSize size = QSize(200, 150))
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 0x7F, y & 0x7F, 0x40));
    return picture;
}

std::vector<Unit *> items(const UnitLink &ring)
{
    return ring.Items(); // oldest first
}

// ---- tool steps ----

TEST(SceneTools, APenStrokeIsAnItemDrawnWithItsOwnPen)
{
    BareHost host(pattern());
    PenTool pen;
    host.gesture(pen, {{20, 20}, {60, 30}, {100, 80}});
    ASSERT_EQ(host.Shapes->Count(), 1);
    auto *stroke = dynamic_cast<UnitStroke *>(host.Shapes->Newest());
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(stroke->Points(), (std::vector<QPoint>{{20, 20}, {60, 30}, {100, 80}}));
    EXPECT_EQ(stroke->Pen.Color, clBlue);
    EXPECT_EQ(stroke->Points().capacity(), stroke->Points().size()); // no room kept once finished
    // What the pen drew live is exactly what the item draws from scratch.
    EXPECT_EQ(host.scene().image(), host.fromScratch());

    // A later colour does not change the stroke.
    host.canvas().Pen.Color = clRed;
    host.scene().invalidate();
    host.scene().Repaint();
    EXPECT_EQ(host.scene().image().pixel(60, 30), qRgb(0, 0, 255));

    // A click of the pen leaves neither a mark nor an item.
    const QImage before = host.scene().image().copy();
    host.gesture(pen, {{150, 100}});
    EXPECT_EQ(host.Shapes->Count(), 1);
    EXPECT_EQ(host.scene().image(), before);
}

TEST(SceneTools, TheMoveToolPicksAStrokeNearItsSegmentsAndUndoPutsItBack)
{
    BareHost host(pattern());
    PenTool pen;
    MoveTool mover;
    host.gesture(pen, {{20, 20}, {100, 20}, {100, 100}});
    Unit *stroke = host.Shapes->Newest();
    struct Probe {
        QPoint at;
        bool hits;
    };
    for (const Probe p : {Probe{{60, 24}, true}, {{104, 60}, true}, {{60, 26}, false}, {{60, 60}, false},
                          {{16, 20}, true}, {{14, 20}, false}}) {
        SCOPED_TRACE(std::to_string(p.at.x()) + "," + std::to_string(p.at.y()));
        EXPECT_EQ(host.Shapes->FindAt(p.at.x(), p.at.y()) == stroke, p.hits);
    }
    host.gesture(mover, {{60, 22}, {70, 32}, {80, 52}});
    EXPECT_EQ(static_cast<UnitStroke *>(stroke)->Points().front(), QPoint(40, 50));
    EXPECT_EQ(host.scene().image(), host.fromScratch());
    // The whole drag is one step.
    ASSERT_TRUE(host.scene().undo());
    EXPECT_EQ(static_cast<UnitStroke *>(stroke)->Points().front(), QPoint(20, 20));
    EXPECT_EQ(host.scene().image(), host.fromScratch());
}

TEST(SceneTools, TwoPointToolsLeaveOnlyTheFinishedShape)
{
    struct Case {
        const char *name;
        std::function<TwoPointTool *()> make;
        int kind;
    };
    const Case cases[] = {
        {"line", [] { return new LineTool; }, 1},
        {"rectangle", [] { return new RectTool; }, 2},
        {"ellipse", [] { return new EllipseTool; }, 6},
        {"arrow", [] { return new ArrowTool; }, 9},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BareHost host(pattern());
        std::unique_ptr<TwoPointTool> tool(c.make());
        host.gesture(*tool, {{30, 30}, {190, 140}, {10, 100}, {120, 90}});
        ASSERT_EQ(host.Shapes->Count(), 1);
        EXPECT_EQ(host.Shapes->Newest()->Kind, c.kind);
        EXPECT_EQ(host.CurrentShape, host.Shapes->Newest());
        EXPECT_FALSE(tool->previewShown());
        EXPECT_EQ(host.scene().image(), host.fromScratch());
    }
}

// The outline's saved pixels belong to the picture they were cut from: a new snapshot
// during the drag (a page turn) must not get the old slide's pixels pasted into it
// where the outline was.
TEST(SceneTools, ADragOutlineNeverPutsBackPixelsOfAnOlderPicture)
{
    BareHost host(pattern());
    LineTool line;
    ASSERT_TRUE(host.pressTool(line, 20, 20));
    line.Move(host, ssLeft, 180, 130);
    ASSERT_TRUE(line.previewShown());
    QImage next(pattern().size(), QImage::Format_RGB32);
    next.fill(qRgb(200, 30, 90));
    host.scene().newSnapshot(next);
    line.Move(host, ssLeft, 40, 30);
    // Inside the first outline's box, outside the second's.
    EXPECT_EQ(host.scene().image().pixel(150, 110), next.pixel(150, 110));
    EXPECT_EQ(host.scene().image().pixel(100, 75), next.pixel(100, 75));
    line.Release(host, 40, 30);
    EXPECT_EQ(host.scene().image(), host.fromScratch());
}

// A press says whether it opened a gesture, and the host keeps exactly that: the pen's
// as PenDown, any other's as Pressed, nothing for a press that opened none (a move
// where no item lies, a text tool not armed). Only an open gesture gets the release.
TEST(SceneTools, APressOpensAGestureOnlyWhenItSaysSo)
{
    const struct {
        const char *name;
        std::function<ToolHandler *(BareHost &)> make;
        bool opens, penDown;
    } cases[] = {
        {"pen", [](BareHost &) { return new PenTool; }, true, true},
        {"highlighter", [](BareHost &) { return new HighlighterTool; }, true, false},
        {"line", [](BareHost &) { return new LineTool; }, true, false},
        {"closed line", [](BareHost &h) { return new ChainTool(h); }, true, false},
        {"eraser", [](BareHost &) { return new EraserTool; }, true, false},
        {"laser", [](BareHost &) { return new LaserTool; }, true, false},
        {"move over nothing", [](BareHost &) { return new MoveTool; }, false, false},
        {"text, not armed", [](BareHost &h) { return new TextTool(h); }, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BareHost host(pattern());
        std::unique_ptr<ToolHandler> tool(c.make(host));
        EXPECT_EQ(host.pressTool(*tool, 50, 60), c.opens);
        EXPECT_EQ(host.gestureOpen(), c.opens);
        EXPECT_EQ(host.PenDown, c.opens && c.penDown);
        EXPECT_EQ(host.Pressed, c.opens && !c.penDown);
        if (host.gestureOpen()) {
            tool->Move(host, ssLeft, 90, 70);
            tool->Release(host, 90, 70);
        }
        tool->Abandon(host);
    }
}

TEST(SceneTools, AClosedLineIsItsPathAndItsSegmentInOneStep)
{
    BareHost host(pattern());
    ChainTool chain(host);
    host.gesture(chain, {{20, 20}, {80, 20}, {80, 90}});
    const std::vector<Unit *> made = items(*host.Shapes);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made[0]->Kind, 4); // the freehand path
    EXPECT_EQ(made[1]->Kind, 8); // the closing segment
    EXPECT_TRUE(host.ChainDone);
    EXPECT_EQ(host.scene().image(), host.fromScratch());
    ASSERT_TRUE(host.scene().undo());
    EXPECT_EQ(host.Shapes->Count(), 0);
    EXPECT_EQ(host.scene().image(), host.Background);
}

// ---- the history ----

TEST(SceneHistory, UndoAndRedoWalkEveryKindOfStepOnEachPage)
{
    for (const TColor board : {TColor(-1), clWhite, clBlack}) {
        SCOPED_TRACE(board == TColor(-1) ? "desktop" : board == clWhite ? "white board" : "black board");
        BareHost host(pattern());
        if (board != TColor(-1))
            host.scene().openBoard(board);
        PenTool pen;
        RectTool rect;
        MoveTool mover;
        std::vector<QImage> pictures{host.scene().image().copy()};
        std::vector<std::vector<Unit *>> contents{items(*host.Shapes)};
        const auto record = [&] {
            pictures.push_back(host.scene().image().copy());
            contents.push_back(items(*host.Shapes));
        };
        host.gesture(rect, {{30, 30}, {120, 90}});
        record();
        host.gesture(pen, {{10, 120}, {90, 110}, {180, 130}});
        record();
        host.gesture(rect, {{40, 60}, {150, 140}});
        record();
        host.gesture(mover, {{75, 30}, {95, 10}});
        record();
        host.scene().clearPage();
        host.scene().invalidate();
        host.scene().Repaint();
        record();
        ASSERT_EQ(host.Shapes->Count(), 0);

        for (std::size_t i = pictures.size() - 1; i > 0; --i) {
            ASSERT_TRUE(host.scene().undo());
            EXPECT_EQ(items(*host.Shapes), contents[i - 1]) << "undo to state " << i - 1;
            EXPECT_EQ(host.scene().image(), pictures[i - 1]) << "undo to state " << i - 1;
        }
        EXPECT_FALSE(host.scene().undo());
        for (std::size_t i = 1; i < pictures.size(); ++i) {
            ASSERT_TRUE(host.scene().redo());
            EXPECT_EQ(items(*host.Shapes), contents[i]) << "redo to state " << i;
            EXPECT_EQ(host.scene().image(), pictures[i]) << "redo to state " << i;
        }
        EXPECT_FALSE(host.scene().redo());

        // A new step after an undo forgets what could have been redone.
        ASSERT_TRUE(host.scene().undo());
        ASSERT_TRUE(host.scene().undo());
        host.gesture(pen, {{5, 5}, {50, 5}});
        EXPECT_FALSE(host.scene().canRedo());
        EXPECT_EQ(host.scene().image(), host.fromScratch());
        const std::vector<Unit *> now = items(*host.Shapes);
        ASSERT_EQ(now.size(), 4u);
        EXPECT_EQ(now[3]->Kind, 4);
    }
}

TEST(SceneHistory, UndoNeverCrossesFromABoardToTheDesktop)
{
    BareHost host(pattern());
    PenTool pen;
    host.gesture(pen, {{10, 10}, {100, 10}});
    Unit *desktopStroke = host.Shapes->Newest();
    host.scene().openBoard(clWhite);
    EXPECT_TRUE(host.BoardMode);
    EXPECT_EQ(host.Shapes->Count(), 0);
    EXPECT_EQ(host.scene().image().pixel(50, 10), qRgb(255, 255, 255)); // not drawn on the board
    host.gesture(pen, {{10, 50}, {100, 50}});
    ASSERT_TRUE(host.scene().undo());
    EXPECT_FALSE(host.scene().undo());
    EXPECT_EQ(host.scene().image(), host.fromScratch());

    // Back on the desktop, its stroke is there and still its own to undo.
    host.scene().showDesktop();
    EXPECT_FALSE(host.BoardMode);
    EXPECT_EQ(items(*host.Shapes), std::vector<Unit *>{desktopStroke});
    EXPECT_EQ(host.scene().image(), host.fromScratch());
    ASSERT_TRUE(host.scene().undo());
    EXPECT_EQ(host.scene().image(), host.Background);
}

TEST(SceneHistory, OldStepsAreForgottenAndWhatTheyHeldIsFreed)
{
    BareHost host(pattern());
    PenTool pen;
    const int alive = Unit::Live;
    host.gesture(pen, {{10, 10}, {20, 20}});
    host.scene().clearPage(); // holds the stroke for undo
    for (std::size_t i = 0; i < Scene::kUndoLimit; ++i)
        host.gesture(pen, {{30, 30}, {40, int(40 + i % 50)}});
    // The clear fell off the end of the history, and the stroke it held went with it.
    EXPECT_EQ(Unit::Live, alive + int(Scene::kUndoLimit));
    EXPECT_EQ(host.scene().heldItems(), 0);
}

// The history holds a hundred steps: a hundred strokes can all be taken back, and of a
// hundred and one the first stays.
TEST(SceneHistory, AHundredStepsCanBeUndone)
{
    constexpr int kSteps = 100;
    for (const int strokes : {kSteps, kSteps + 1}) {
        SCOPED_TRACE(strokes);
        BareHost host(pattern());
        PenTool pen;
        for (int i = 0; i < strokes; ++i)
            host.gesture(pen, {{10, 10 + i % 50}, {60, 10 + i % 50}});
        int undone = 0;
        while (host.scene().undo())
            ++undone;
        EXPECT_EQ(undone, kSteps);
        EXPECT_EQ(host.Shapes->Count(), strokes - kSteps);
        EXPECT_EQ(host.scene().image(), host.fromScratch());
    }
}

// ---- the ring's places ----

TEST(RingPlaces, ItemsComeBackWhereTheyWere)
{
    UnitLink ring;
    std::vector<Unit *> made;
    for (int i = 0; i < 5; ++i) {
        made.push_back(new UnitLine);
        ring.Add(made.back());
    }
    for (int taken : {0, 2, 4}) {
        SCOPED_TRACE(taken);
        const int index = ring.IndexOf(made[taken]);
        EXPECT_EQ(index, taken);
        ASSERT_TRUE(ring.Take(made[taken]));
        EXPECT_EQ(ring.Count(), 4);
        EXPECT_EQ(ring.IndexOf(made[taken]), -1);
        ring.InsertAt(made[taken], index);
        EXPECT_EQ(items(ring), made);
    }
    const std::vector<Unit *> all = ring.TakeAll();
    EXPECT_EQ(all, made);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.Head, nullptr);
    for (std::size_t i = 0; i < all.size(); ++i)
        ring.InsertAt(all[i], int(i));
    EXPECT_EQ(items(ring), made);
    EXPECT_FALSE(ring.Take(nullptr));
}

} // namespace

// ---- ink per slide ----

namespace {

// A slide told apart from the others by which of eight stripes are light.
QImage stripedSlide(int number, QSize size = QSize(200, 150))
{
    QImage img(size, QImage::Format_RGB32);
    for (int x = 0; x < size.width(); ++x) {
        const bool light = number >> (x * 8 / size.width()) & 1;
        for (int y = 0; y < size.height(); ++y)
            img.setPixel(x, y, light ? qRgb(230, 230, 220) : qRgb(30, 40, 50));
    }
    return img;
}

} // namespace

TEST(SceneSlides, EachSlideKeepsItsInkAndHistory)
{
    BareHost host(pattern());
    PenTool pen;
    Scene &scene = host.scene();
    EXPECT_FALSE(scene.newSnapshot(stripedSlide(1)));
    host.gesture(pen, {{10, 10}, {100, 10}});
    host.gesture(pen, {{10, 40}, {100, 40}});
    Unit *second = host.Shapes->Newest();
    const QImage slide1 = scene.image().copy();

    // The next slide starts clean, with nothing to undo.
    EXPECT_FALSE(scene.newSnapshot(stripedSlide(2)));
    EXPECT_EQ(host.Shapes->Count(), 0);
    EXPECT_FALSE(scene.canUndo());
    EXPECT_EQ(scene.image(), stripedSlide(2));
    host.gesture(pen, {{20, 100}, {150, 100}});

    // Back on slide 1: its own strokes, drawn as before, and undo takes its last one.
    EXPECT_TRUE(scene.newSnapshot(stripedSlide(1)));
    EXPECT_EQ(host.Shapes->Count(), 2);
    EXPECT_EQ(scene.image(), slide1);
    ASSERT_TRUE(scene.undo());
    EXPECT_FALSE(host.Shapes->Contains(second));
    EXPECT_EQ(host.Shapes->Count(), 1);

    // The same slide again (the picture barely changed) keeps the page on screen.
    QImage again = stripedSlide(1);
    again.setPixel(150, 120, qRgb(0, 0, 0));
    EXPECT_TRUE(scene.newSnapshot(again));
    EXPECT_EQ(host.Shapes->Count(), 1);
    EXPECT_TRUE(scene.canRedo());
    EXPECT_EQ(scene.keptSlides(), 3); // the start-up picture, slide 1 and slide 2

    // A page turn from a board ends the board and lands on the slide's page.
    scene.openBoard(clWhite);
    host.gesture(pen, {{20, 20}, {30, 30}});
    EXPECT_TRUE(scene.newSnapshot(stripedSlide(2)));
    EXPECT_FALSE(host.BoardMode);
    EXPECT_FALSE(scene.onBoard());
    EXPECT_EQ(host.Shapes->Count(), 1);
    EXPECT_EQ(scene.image(), host.fromScratch());
}

TEST(SceneSlides, AtMost200SlidesAreKeptTheLeastRecentlyShownGoFirst)
{
    BareHost host(pattern());
    PenTool pen;
    Scene &scene = host.scene();
    const int liveBefore = sUnit::Live;
    for (int i = 1; i <= 250; ++i) {
        scene.newSnapshot(stripedSlide(i));
        host.gesture(pen, {{10, 10 + i % 100}, {100, 10 + i % 100}});
        // Slide 1 is looked at again now and then, so it stays among the recent ones.
        if (i % 50 == 0) {
            ASSERT_TRUE(scene.newSnapshot(stripedSlide(1)));
        }
    }
    EXPECT_EQ(scene.keptSlides(), int(Scene::kSlideLimit));
    // Only the kept slides' strokes are alive: one per slide, and slide 1 has its own.
    EXPECT_EQ(sUnit::Live - liveBefore, int(Scene::kSlideLimit));
    EXPECT_TRUE(scene.newSnapshot(stripedSlide(1)));
    EXPECT_EQ(host.Shapes->Count(), 1);
    // Slide 2 was shown least recently and is forgotten: it comes back clean.
    EXPECT_FALSE(scene.newSnapshot(stripedSlide(2)));
    EXPECT_EQ(host.Shapes->Count(), 0);
    // The newest ones are kept.
    EXPECT_TRUE(scene.newSnapshot(stripedSlide(249)));
    EXPECT_EQ(host.Shapes->Count(), 1);
}
