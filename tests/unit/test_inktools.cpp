// The eraser and the highlighter on a scene without a window: which items an erase
// drag cuts or takes, its single undo step, the pixels it leaves, and the marker's
// blend over a known picture.
#include "scene/Scene.h"
#include "tests/support/BareHost.h"
#include "scene/UnitLink.h"
#include "shapes/InkTools.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"

#include <QImage>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

QImage gradient(QSize size = QSize(200, 150))
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, qRgb(0x80 + (x & 0x3F), 0x80 + (y & 0x3F), 0xC0));
    return picture;
}

// A straight stroke of points every 10 pixels.
std::vector<QPoint> row(int x1, int x2, int y)
{
    std::vector<QPoint> pts;
    for (int x = x1; x <= x2; x += 10)
        pts.emplace_back(x, y);
    return pts;
}

std::string describe(const std::vector<Unit *> &items)
{
    std::string s;
    for (Unit *u : items) {
        if (!s.empty())
            s += " ";
        if (auto *stroke = dynamic_cast<UnitStroke *>(u)) {
            const QRect shows = QRegion(u->Bounds()).subtracted(stroke->Erased).boundingRect();
            s += "stroke " + std::to_string(shows.left()) + ".." + std::to_string(shows.right());
        }
        else
            s += "kind " + std::to_string(u->Kind);
    }
    return s;
}

} // namespace

// The eraser is 16 pixels wide for the 3-pixel pen: a stroke (3 wide, its ink from 17
// to 183) is cut where its ink meets the eraser's disc; a shape goes when its outline,
// 3 pixels wide, comes within 8 + 1.5 pixels. Strokes are listed by their ink's extent.
struct EraseCase {
    const char *name;
    std::vector<std::vector<QPoint>> drags;
    std::string after;
};

TEST(EraserTool, CutsStrokesAndTakesShapesTheyTouch)
{
    const EraseCase cases[] = {
        {"cut in the middle", {{{100, 50}}}, "stroke 17..92 stroke 107..183 kind 2"},
        {"cut at an end", {{{22, 50}}}, "stroke 29..183 kind 2"},
        {"cut twice in one drag", {{{60, 30}, {60, 70}, {140, 70}, {140, 30}}}, "stroke 17..51 stroke 68..131 stroke 148..183 kind 2"},
        {"cut twice, two drags", {{{60, 50}}, {{140, 50}}}, "stroke 17..52 stroke 67..132 stroke 147..183 kind 2"},
        {"rectangle touched at its edge", {{{31, 110}}}, "stroke 17..183"},
        {"inside the rectangle, off its edges", {{{100, 105}}}, "stroke 17..183 kind 2"},
        {"just past the rectangle's edge", {{{29, 110}}}, "stroke 17..183 kind 2"},
        {"nothing under it", {{{100, 80}}}, "stroke 17..183 kind 2"},
    };
    for (const EraseCase &c : cases) {
        SCOPED_TRACE(c.name);
        BareHost host(gradient());
        PenTool pen;
        RectTool rect;
        EraserTool eraser;
        host.gesture(pen, row(20, 180, 50));
        host.gesture(rect, {{40, 90}, {160, 130}});
        host.scene().Repaint();
        for (const auto &drag : c.drags)
            host.gesture(eraser, drag);
        EXPECT_EQ(describe(host.items()), c.after);
        // What is on the canvas is the page drawn from scratch.
        EXPECT_EQ(host.canvasImage(), host.fromScratch());
        // Each drag is one step: undoing them all gives back the two items themselves.
        while (host.scene().page().undo.size() > 2)
            host.scene().undo();
        EXPECT_EQ(describe(host.items()), "stroke 17..183 kind 2");
        EXPECT_EQ(host.canvasImage(), host.fromScratch());
    }
}

TEST(EraserTool, AGapScalesWithItsStroke)
{
    BareHost host(gradient(QSize(400, 300)));
    PenTool pen;
    EraserTool eraser;
    host.gesture(pen, row(20, 180, 50));
    host.gesture(eraser, {{100, 50}});
    ASSERT_EQ(describe(host.items()), "stroke 17..92 stroke 107..183");
    // The screen doubled its size: the pieces and the gap between them double too.
    for (Unit *u : host.items())
        u->Scale(2, 2);
    const QImage page = host.fromScratch();
    const auto inked = [&](int x) { return qRed(page.pixel(x, 100)) < 0x40 && qBlue(page.pixel(x, 100)) > 0xC0; };
    for (int x : {60, 150, 250, 340})
        EXPECT_TRUE(inked(x)) << x;
    for (int x = 194; x <= 206; ++x)
        EXPECT_FALSE(inked(x)) << "erased ink came back at " << x;
}

TEST(EraserTool, OneDragIsOneStepThatUndoAndRedoReplay)
{
    BareHost host(gradient());
    PenTool pen;
    LineTool line;
    EraserTool eraser;
    host.gesture(pen, row(20, 180, 40));
    host.gesture(line, {{20, 100}, {180, 100}});
    host.gesture(pen, row(20, 180, 120));
    host.scene().Repaint();
    const std::vector<Unit *> before = host.items();
    const QImage pictureBefore = host.canvasImage().copy();

    // Down across all three, then back up the other side.
    host.gesture(eraser, {{50, 20}, {50, 80}, {50, 140}, {150, 140}, {150, 20}});
    EXPECT_EQ(describe(host.items()), "stroke 17..41 stroke 58..141 stroke 158..183 stroke 17..41 stroke 58..141 stroke 158..183");
    ASSERT_EQ(host.scene().page().undo.size(), 4u);
    const Step &step = host.scene().page().undo.back();
    EXPECT_EQ(step.removed.size(), 3u);
    EXPECT_EQ(step.added.size(), 6u);
    const QImage erased = host.canvasImage().copy();

    ASSERT_TRUE(host.scene().undo());
    EXPECT_EQ(host.items(), before);
    EXPECT_EQ(host.canvasImage(), pictureBefore);
    ASSERT_TRUE(host.scene().redo());
    EXPECT_EQ(host.canvasImage(), erased);
    EXPECT_EQ(host.canvasImage(), host.fromScratch());
    // Pieces drawn older than the ink that covered the stroke stay under it.
    host.scene().undo();
    host.scene().undo();
    EXPECT_EQ(host.items().size(), 2u);
}

// Within a drag the eraser looks items up in its own list of the page; when the page
// changes behind its back (a stroke added, one taken back by undo) it must see the page
// as it is: cut the new stroke, never reach for the one that went, and keep everything
// it takes in the history.
TEST(EraserTool, SeesThePageAsItIsWhenItChangesMidDrag)
{
    BareHost host(gradient());
    PenTool pen;
    EraserTool eraser;
    host.gesture(pen, row(20, 180, 40));
    host.gesture(pen, row(20, 180, 80));
    host.scene().Repaint();
    const auto step = [&](int x, int y) {
        eraser.Move(host, ssLeft, x, y);
        host.LastX = x;
        host.LastY = y;
    };
    host.LastX = 40;
    host.LastY = 20;
    eraser.Press(host, 40, 20);
    step(40, 50); // cuts the first stroke
    ASSERT_EQ(describe(host.items()), "stroke 17..31 stroke 48..183 stroke 17..183");
    // Another hand draws meanwhile, and the stroke at 80 is taken back.
    host.gesture(pen, row(20, 180, 120));
    host.Pressed = true;
    ASSERT_TRUE(host.scene().undo()); // the newest step: the stroke just drawn at 120
    host.gesture(pen, row(20, 180, 120));
    host.Pressed = true;
    host.LastX = 40; // where the eraser last was
    host.LastY = 50;
    step(40, 140); // over where the strokes at 80 and 120 lie
    step(120, 140);
    eraser.Release(host, 120, 140);
    EXPECT_EQ(describe(host.items()), "stroke 17..31 stroke 48..183 stroke 17..31 stroke 48..183 stroke 17..31 "
                                      "stroke 48..183");
    EXPECT_EQ(host.canvasImage(), host.fromScratch());
    // What the drag took before and after the page changed are two steps; undone, they
    // give back the three strokes whole, the one drawn during the drag included.
    ASSERT_EQ(host.scene().page().undo.size(), 5u);
    ASSERT_TRUE(host.scene().undo());
    ASSERT_TRUE(host.scene().undo());
    EXPECT_EQ(describe(host.items()), "stroke 17..183 stroke 17..183 stroke 17..183");
    EXPECT_EQ(host.canvasImage(), host.fromScratch());
}

// The same when the drag had taken nothing yet: a stroke drawn meanwhile and then erased
// is still one the drag's step can give back.
TEST(EraserTool, KeepsAStrokeDrawnBeforeItTookAnything)
{
    BareHost host(gradient());
    PenTool pen;
    EraserTool eraser;
    host.gesture(pen, row(20, 180, 40));
    host.scene().Repaint();
    host.LastX = 100;
    host.LastY = 120;
    eraser.Press(host, 100, 120); // nothing under it
    host.gesture(pen, row(20, 180, 80));
    host.Pressed = true;
    host.LastX = 100;
    host.LastY = 120;
    eraser.Move(host, ssLeft, 100, 60); // across the stroke just drawn
    eraser.Release(host, 100, 60);
    EXPECT_EQ(describe(host.items()), "stroke 17..183 stroke 17..91 stroke 108..183");
    ASSERT_TRUE(host.scene().undo());
    EXPECT_EQ(describe(host.items()), "stroke 17..183 stroke 17..183");
    EXPECT_EQ(host.canvasImage(), host.fromScratch());
}

TEST(EraserTool, ChangesNoPixelOutsideItsCircle)
{
    for (int width : {1, 3, 10}) {
        SCOPED_TRACE(width);
        BareHost host(gradient());
        host.canvas().Pen.Width = width;
        PenTool pen;
        EllipseTool ellipse;
        EraserTool eraser;
        host.gesture(pen, row(10, 190, 60));
        host.gesture(pen, {{100, 10}, {100, 140}});
        host.gesture(pen, {{30, 20}, {170, 130}}); // a long segment, no points near the eraser
        host.gesture(ellipse, {{140, 100}, {190, 145}});
        host.scene().Repaint();
        const QImage before = host.canvasImage().copy();
        const QPoint c(100, 60);
        host.gesture(eraser, {c});
        const QImage after = host.canvasImage();
        const double r = EraserTool::diameterFor(width) / 2.0;
        int inside = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const double d = std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y());
                if (d > r + 0.5)
                    ASSERT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
                else if (d < r - 1 && after.pixel(x, y) == host.Background.pixel(x, y))
                    ++inside;
            }
        // Inside, the ink is gone: the picture shows through.
        const double inner = r - 1;
        const int disc = int(M_PI * inner * inner);
        EXPECT_GT(inside, disc * 9 / 10);
        // Two strokes cut (three with the wide eraser, which reaches the diagonal), the ellipse.
        EXPECT_EQ(host.Shapes->Count(), width == 10 ? 2 + 2 + 2 + 1 : 2 + 2 + 1 + 1);
    }
}

TEST(EraserTool, PiecesKeepTheStrokesLinesAndLeaveTheDiscOut)
{
    bool touched = false;
    const std::vector<QPoint> line{{0, 0}, {40, 0}, {100, 0}};
    auto pieces = InkGeometry::cutStroke(line, QRegion(), 3, QPointF(50, 0), 10, touched);
    ASSERT_TRUE(touched);
    ASSERT_EQ(pieces.size(), 2u);
    // Each piece is drawn along the stroke's own points, so its pixels are the stroke's.
    EXPECT_EQ(pieces[0].points, (std::vector<QPoint>{{0, 0}, {40, 0}, {100, 0}}));
    EXPECT_EQ(pieces[1].points, (std::vector<QPoint>{{40, 0}, {100, 0}}));
    const QRegion hole = InkGeometry::disc(QPointF(50, 0), 10);
    for (const auto &p : pieces)
        EXPECT_TRUE(hole.subtracted(p.erased).isEmpty());
    // The segment both pieces hold is split between them: each leaves the other's side out.
    EXPECT_TRUE(pieces[0].erased.contains(QPoint(70, 1)));
    EXPECT_FALSE(pieces[0].erased.contains(QPoint(39, 1)));
    EXPECT_TRUE(pieces[1].erased.contains(QPoint(39, 1)));
    EXPECT_FALSE(pieces[1].erased.contains(QPoint(61, -1)));

    // Passing beside the ink takes nothing; ink within the pen's half width is taken.
    pieces = InkGeometry::cutStroke(line, QRegion(), 3, QPointF(50, 12), 10, touched);
    EXPECT_FALSE(touched);
    pieces = InkGeometry::cutStroke(line, QRegion(), 3, QPointF(50, 11), 10, touched);
    EXPECT_TRUE(touched);
    ASSERT_EQ(pieces.size(), 1u);
    // Where the stroke was erased already, there is nothing more to take.
    pieces = InkGeometry::cutStroke(line, InkGeometry::disc(QPointF(50, 0), 20), 3, QPointF(50, 0), 10, touched);
    EXPECT_FALSE(touched);
    // The whole stroke under the eraser: nothing stays.
    pieces = InkGeometry::cutStroke({{45, 0}, {55, 0}}, QRegion(), 3, QPointF(50, 0), 10, touched);
    EXPECT_TRUE(touched);
    EXPECT_TRUE(pieces.empty());
}

// A long stroke keeps boxes of runs of its segments so a search skips the runs far from
// the eraser or from a repaint's area: skipping may change the time, never the result.
TEST(EraserTool, RunsOfALongStrokeChangeNothingButTheTime)
{
    // A wave of 200 points that runs right, turns and comes back left below itself.
    std::vector<QPoint> wave;
    for (int i = 0; i < 100; ++i)
        wave.emplace_back(10 + i * 3, 40 + ((i / 5) % 2 ? 6 : -6));
    for (int i = 99; i >= 0; --i)
        wave.emplace_back(12 + i * 3, 90 + (i % 7));
    UnitStroke stroke;
    stroke.SetPoints(wave);
    const struct {
        const char *name;
        QPointF from, to;
        QRegion erased;
    } cases[] = {
        {"at the start", {10, 40}, {14, 40}, {}},
        {"at a run's edge", {10 + 16 * 3, 35}, {10 + 16 * 3, 46}, {}},
        {"across both halves", {150, 20}, {150, 110}, {}},
        {"along the last points", {20, 95}, {60, 95}, {}},
        {"where it was erased before", {150, 30}, {150, 50}, InkGeometry::disc({150, 40}, 12)},
        {"beside it", {10, 60}, {300, 60}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool touchedPlain = false, touchedRuns = false;
        const QRegion hole = InkGeometry::sweep(c.from, c.to, 8);
        const auto plain = InkGeometry::cutStroke(wave, c.erased, 3, c.from, c.to, 8, hole, touchedPlain);
        const auto runs =
            InkGeometry::cutStroke(wave, c.erased, 3, c.from, c.to, 8, hole, touchedRuns, &stroke.ChunkBoxes());
        EXPECT_EQ(touchedRuns, touchedPlain);
        ASSERT_EQ(runs.size(), plain.size());
        for (std::size_t i = 0; i < runs.size(); ++i) {
            EXPECT_EQ(runs[i].points, plain[i].points) << i;
            EXPECT_EQ(runs[i].erased, plain[i].erased) << i;
        }
    }

    // The boxes follow the points when the stroke moves, grows or is scaled.
    const auto freshBoxes = [](const UnitStroke &s) {
        UnitStroke copy;
        copy.SetPoints(s.Points());
        return copy.ChunkBoxes();
    };
    stroke.MoveBy(5, -7);
    EXPECT_EQ(stroke.ChunkBoxes(), freshBoxes(stroke));
    stroke.AddPoint(400, 300);
    EXPECT_EQ(stroke.ChunkBoxes(), freshBoxes(stroke));
    stroke.Scale(2, 0.5);
    EXPECT_EQ(stroke.ChunkBoxes(), freshBoxes(stroke));

    // Drawn into a small area, the long stroke leaves there exactly what drawing it whole
    // does; one strip lies just above the first half's points, where only the pen's
    // width reaches.
    UnitStroke drawn;
    drawn.SetPoints(wave);
    drawn.Pen.Width = 5;
    QImage whole(QSize(420, 320), QImage::Format_RGB32);
    whole.fill(Qt::white);
    RasterCanvas wholeCanvas(&whole);
    drawn.Draw(wholeCanvas);
    for (const QRect &area : {QRect(300, 0, 40, 320), QRect(0, 40, 60, 20), QRect(0, 30, 300, 4)}) {
        QImage part(whole.size(), QImage::Format_RGB32);
        part.fill(Qt::white);
        RasterCanvas partCanvas(&part);
        partCanvas.setClipRegion(area);
        drawn.Draw(partCanvas);
        EXPECT_EQ(part.copy(area), whole.copy(area)) << area.x() << "," << area.y();
    }
}

// ---- highlighter ----

namespace {

// Left half white, right half dark grey (text), lower part mid grey.
QImage slide()
{
    QImage picture(200, 150, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 150; ++y)
        for (int x = 100; x < 200; ++x)
            picture.setPixel(x, y, y < 100 ? qRgb(40, 40, 40) : qRgb(128, 128, 128));
    return picture;
}

// Half-strength multiply: the picture times (1 - a + a * ink) with a = 1/2.
QRgb multiplied(QRgb below, QRgb ink)
{
    const auto ch = [](int b, int i) { return int(std::lround(b * (0.5 + 0.5 * i / 255.0))); };
    return qRgb(ch(qRed(below), qRed(ink)), ch(qGreen(below), qGreen(ink)), ch(qBlue(below), qBlue(ink)));
}

bool close(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

} // namespace

TEST(Highlighter, MultipliesIntoThePictureAndNeverStacksOnItself)
{
    BareHost host(slide());
    host.canvas().Pen.Color = TColor(0x00FFFF); // yellow: red and green full, no blue
    const QRgb ink = qRgb(255, 255, 0);
    HighlighterTool marker;
    // Across the page, then back over itself, then down across both passes.
    host.gesture(marker, {{20, 50}, {180, 50}, {180, 60}, {20, 60}, {60, 20}, {60, 140}, {150, 20}, {150, 140}});
    ASSERT_EQ(host.Shapes->Count(), 1);
    EXPECT_EQ(host.Shapes->Newest()->Kind, 5);
    EXPECT_EQ(host.Shapes->Newest()->Pen.Width, 12);
    const QImage &img = host.canvasImage();
    // On white the marker shows its colour at half strength; dark text stays dark.
    EXPECT_TRUE(close(img.pixel(40, 55), multiplied(qRgb(255, 255, 255), ink))) << std::hex << img.pixel(40, 55);
    EXPECT_TRUE(close(img.pixel(120, 55), multiplied(qRgb(40, 40, 40), ink))) << std::hex << img.pixel(120, 55);
    EXPECT_TRUE(close(img.pixel(150, 120), multiplied(qRgb(128, 128, 128), ink))) << std::hex << img.pixel(150, 120);
    // Where the stroke crosses itself (two and three passes) it is no darker.
    EXPECT_EQ(img.pixel(60, 55), img.pixel(40, 55));
    EXPECT_EQ(img.pixel(150, 55), img.pixel(120, 55));
    // Untouched: the picture.
    EXPECT_EQ(img.pixel(30, 100), qRgb(255, 255, 255));
    // What was drawn while dragging is the item drawn at once.
    EXPECT_EQ(img, host.fromScratch());
}

TEST(Highlighter, BrightensTheBlackBoardAndIsErasedLikeAStroke)
{
    BareHost host(slide());
    host.scene().openBoard(clBlack);
    host.canvas().Pen.Color = TColor(0x3264C8); // r 200, g 100, b 50
    HighlighterTool marker;
    host.gesture(marker, {{20, 50}, {180, 50}, {100, 20}, {100, 100}});
    const QImage &img = host.canvasImage();
    EXPECT_TRUE(close(img.pixel(40, 50), qRgb(100, 50, 25))) << std::hex << img.pixel(40, 50);
    EXPECT_EQ(img.pixel(100, 50), img.pixel(40, 50));

    EraserTool eraser;
    host.gesture(eraser, {{60, 50}});
    ASSERT_EQ(host.Shapes->Count(), 2);
    for (Unit *u : host.items()) {
        auto *piece = dynamic_cast<UnitHighlight *>(u);
        ASSERT_TRUE(piece);
        EXPECT_TRUE(piece->Lighten);
        EXPECT_EQ(piece->Pen.Width, 12);
    }
    EXPECT_EQ(img.pixel(60, 50), qRgb(0, 0, 0));
    EXPECT_EQ(img.pixel(40, 50), img.pixel(100, 50)) << "the pieces overlap";
    QImage board(img.size(), QImage::Format_RGB32);
    board.fill(Qt::black);
    RasterCanvas scratch(&board);
    host.Shapes->DrawAll(scratch);
    EXPECT_EQ(img, board);
}
