// The steps the eraser cuts a stroke with, each on its own: the part of a segment near a
// point or a path, the stretches of a line under the eraser, the pieces around them;
// and every shape kind's outline lying along the ink it draws.
#include "shapes/Highlighter.h"
#include "shapes/InkGeometry.h"
#include "shapes/Unit.h"

#include <QImage>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

using namespace InkGeometry;

namespace {

constexpr double kEps = 1e-9;

void expectStretch(Stretch got, Stretch want)
{
    if (want.first >= want.second) {
        EXPECT_GE(got.first, got.second) << "expected none, got " << got.first << ".." << got.second;
        return;
    }
    EXPECT_NEAR(got.first, want.first, 1e-6);
    EXPECT_NEAR(got.second, want.second, 1e-6);
}

} // namespace

TEST(InkGeometrySteps, PartOfASegmentNearAPoint)
{
    const struct {
        const char *what;
        QPointF a, b, c;
        double radius;
        Stretch want;
    } cases[] = {
        {"centred on the segment", {0, 0}, {100, 0}, {50, 0}, 10, {0.4, 0.6}},
        {"over its start", {0, 0}, {100, 0}, {0, 0}, 10, {0, 0.1}},
        {"past its end", {0, 0}, {100, 0}, {105, 0}, 10, {0.95, 1}},
        {"beside it, within reach", {0, 0}, {100, 0}, {50, 6}, 10, {0.42, 0.58}},
        {"beside it, out of reach", {0, 0}, {100, 0}, {50, 10}, 10, {1, 0}},
        {"a point segment inside", {5, 5}, {5, 5}, {6, 5}, 2, {0, 1}},
        {"a point segment outside", {5, 5}, {5, 5}, {9, 5}, 2, {1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectStretch(segmentNearPoint(c.a, c.b, c.c, c.radius), c.want);
    }
}

TEST(InkGeometrySteps, PartOfASegmentNearAPath)
{
    const struct {
        const char *what;
        QPointF a, b, from, to;
        double radius;
        Stretch want;
    } cases[] = {
        {"a standing eraser is its disc", {0, 0}, {100, 0}, {50, 0}, {50, 0}, 10, {0.4, 0.6}},
        {"a path along the segment covers its length and the end discs", {0, 0}, {100, 0}, {30, 0}, {60, 0}, 10,
         {0.2, 0.7}},
        {"a path across the segment takes a band as wide as the eraser", {0, 0}, {100, 0}, {50, -40}, {50, 40}, 10,
         {0.4, 0.6}},
        {"a path that stops short of it takes nothing", {0, 0}, {100, 0}, {50, -40}, {50, -11}, 10, {1, 0}},
        {"a path parallel beside it, out of reach", {0, 0}, {100, 0}, {0, 10}, {100, 10}, 10, {1, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        expectStretch(segmentNearPath(c.a, c.b, c.from, c.to, c.radius), c.want);
    }
}

TEST(InkGeometrySteps, StretchesUnderTheEraserMergeOverVertices)
{
    const std::vector<QPoint> line{{0, 0}, {40, 0}, {100, 0}};
    // Over the vertex at 40: the parts on both segments are one stretch.
    auto taken = stretchesUnder(line, {40, 0}, {40, 0}, 10);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_NEAR(taken[0].first, 0.75, kEps);
    EXPECT_NEAR(taken[0].second, 1 + 10.0 / 60, 1e-6);
    // A line that comes back under the eraser is taken twice, in order along the line.
    const std::vector<QPoint> hairpin{{0, 0}, {100, 0}, {100, 4}, {0, 4}};
    taken = stretchesUnder(hairpin, {50, 2}, {50, 2}, 5);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_LT(taken[0].second, 1.0);
    EXPECT_GT(taken[1].first, 2.0);
    EXPECT_TRUE(stretchesUnder(line, {50, 30}, {50, 30}, 10).empty());
    EXPECT_TRUE(stretchesUnder({{5, 5}}, {5, 5}, {5, 5}, 10).empty());
    // Skipping far runs of a long stroke finds the same stretches.
    std::vector<QPoint> zigzag;
    for (int i = 0; i < 80; ++i)
        zigzag.emplace_back(i * 4, i % 2 ? 6 : 0);
    UnitStroke stroke;
    stroke.SetPoints(zigzag);
    for (const QPointF at : {QPointF(0, 3), QPointF(130, 3), QPointF(316, 3), QPointF(150, 40)}) {
        const auto plain = stretchesUnder(zigzag, at, at + QPointF(9, 0), 5);
        const auto runs = stretchesUnder(zigzag, at, at + QPointF(9, 0), 5, &stroke.ChunkBoxes());
        EXPECT_EQ(plain, runs) << at.x();
    }
}

TEST(InkGeometrySteps, PiecesSplitTheSharedSegmentAtTheGapsMiddle)
{
    const std::vector<QPoint> line{{0, 0}, {100, 0}};
    const QRegion hole = disc({50, 0}, 10);
    const auto pieces = piecesBetween(line, {{0.4, 0.6}}, hole, 3);
    ASSERT_EQ(pieces.size(), 2u);
    for (const StrokePiece &p : pieces) {
        EXPECT_EQ(p.points, line);
        EXPECT_TRUE(hole.subtracted(p.erased).isEmpty());
    }
    // Each piece leaves out the other's side of the middle, 50.
    EXPECT_TRUE(pieces[0].erased.contains(QPoint(80, 0)));
    EXPECT_FALSE(pieces[0].erased.contains(QPoint(30, 0)));
    EXPECT_TRUE(pieces[1].erased.contains(QPoint(20, 0)));
    EXPECT_FALSE(pieces[1].erased.contains(QPoint(70, 0)));
    // A side that would show nothing outside what is gone is no piece.
    EXPECT_EQ(piecesBetween(line, {{0.0, 0.6}}, disc({0, 0}, 62), 3).size(), 1u);
    EXPECT_TRUE(piecesBetween(line, {{0.0, 1.0}}, QRegion(-10, -10, 120, 20), 3).empty());
    // Nothing taken: the whole stroke is the one piece.
    const auto whole = piecesBetween(line, {}, QRegion(), 3);
    ASSERT_EQ(whole.size(), 1u);
    EXPECT_EQ(whole[0].points, line);
}

// Each piece says where its points begin among the stroke's, so what goes with a point
// (its width) can go with the piece.
TEST(InkGeometrySteps, PiecesTellWhereTheirPointsBegin)
{
    std::vector<QPoint> line;
    for (int i = 0; i <= 10; ++i)
        line.emplace_back(i * 20, 0);
    const auto pieces = piecesBetween(line, {{2.5, 3.5}, {6.2, 7.0}}, QRegion(), 3);
    ASSERT_EQ(pieces.size(), 3u);
    for (const StrokePiece &p : pieces) {
        ASSERT_LE(p.first + p.points.size(), line.size());
        EXPECT_EQ(p.points, std::vector<QPoint>(line.begin() + std::ptrdiff_t(p.first),
                                                line.begin() + std::ptrdiff_t(p.first + p.points.size())));
    }
    EXPECT_EQ(pieces[0].first, 0u);
    EXPECT_EQ(pieces[1].first, 3u);
    EXPECT_EQ(pieces[2].first, 6u);
}

TEST(InkGeometrySteps, ShowsBetweenLooksAtEveryPixelAlongTheLine)
{
    const std::vector<QPoint> line{{0, 0}, {10, 0}, {10, 10}};
    EXPECT_NEAR(pointAlong(line, 0.5).x(), 5, kEps);
    EXPECT_NEAR(pointAlong(line, 1.5).y(), 5, kEps);
    EXPECT_NEAR(pointAlong(line, 2.0).y(), 10, kEps);
    const QRegion firstSegment(0, 0, 11, 1);
    EXPECT_FALSE(showsBetween(line, 0, 1, firstSegment));
    EXPECT_TRUE(showsBetween(line, 0, 1.2, firstSegment));
    // One pixel left uncovered in the middle of the line shows.
    EXPECT_TRUE(showsBetween(line, 0, 1, firstSegment.subtracted(QRegion(6, 0, 1, 1))));
}

// Whatever finds shapes by their ink goes by Outline: for every kind, each point of
// its outline lies on or beside ink its Draw painted, and its ink lies near the outline.
TEST(ShapeOutline, EveryKindsOutlineFollowsItsInk)
{
    const auto placed = [](Unit *u) {
        u->X1 = 20, u->Y1 = 30, u->X2 = 120, u->Y2 = 90;
        u->Pen.Width = 3;
        u->Pen.Color = clBlack;
        return std::unique_ptr<Unit>(u);
    };
    const std::vector<std::pair<const char *, std::function<std::unique_ptr<Unit>()>>> kinds = {
        {"line", [&] { return placed(new UnitLine); }},
        {"rectangle", [&] { return placed(new UnitRect); }},
        {"ellipse", [&] { return placed(new UnitCecle); }},
        {"closing line", [&] { return placed(new Unitpoint); }},
        {"arrow", [&] { return placed(new Unittop); }},
        {"stroke", [&] {
             auto *s = new UnitStroke;
             s->SetPoints({{20, 30}, {60, 80}, {90, 40}, {120, 90}});
             s->Pen.Width = 3;
             return std::unique_ptr<Unit>(s);
         }},
        {"marker", [&] {
             auto *s = new UnitHighlight;
             s->SetPoints({{20, 30}, {60, 80}, {90, 40}});
             s->Pen.Width = 12;
             return std::unique_ptr<Unit>(s);
         }},
    };
    for (const auto &[what, make] : kinds) {
        SCOPED_TRACE(what);
        std::unique_ptr<Unit> shape = make();
        QImage img(160, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        RasterCanvas canvas(&img);
        shape->Draw(canvas);
        const auto lines = shape->Outline();
        ASSERT_FALSE(lines.empty());
        const double reach = shape->Pen.Width / 2.0 + 2;
        for (const auto &line : lines)
            for (const QPoint &p : line) {
                bool inked = false;
                for (int dy = -2; dy <= 2 && !inked; ++dy)
                    for (int dx = -2; dx <= 2 && !inked; ++dx)
                        inked = img.valid(p + QPoint(dx, dy)) && img.pixel(p + QPoint(dx, dy)) != qRgb(255, 255, 255);
                EXPECT_TRUE(inked) << "outline point " << p.x() << "," << p.y() << " has no ink";
            }
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) != qRgb(255, 255, 255)) {
                    ASSERT_TRUE(reaches(lines, QPointF(x, y), reach)) << "ink at " << x << "," << y << " off the outline";
                }
    }
    // A text shape has no canvas ink: its box shows it.
    EXPECT_TRUE(UnitText().Outline().empty());
}
