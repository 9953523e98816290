// The ink-to-shape recogniser over a table of strokes made the way a hand leaves them:
// wobble, uneven speed, whole-pixel points as a mouse reports them, corners rounded,
// ends that overshoot or fall short. Shapes must come out as their kind; handwriting
// (the strokes of Chinese characters, at writing size) must stay strokes.
#include "shapes/InkRecognizer.h"

#include <QLineF>
#include <QTransform>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using Points = std::vector<QPointF>;
using Kind = RecognizedShape::Kind;

// One row of a test table. An expected kind of None means the recogniser must leave the points as
// a stroke; `name` is there for the failure message.
struct Stroke {
    std::string name;
    Kind expected;
    Points points;
};

// A hand's stroke along the polyline `path` (a list of points the pen passes): sampled
// at an uneven speed, with a slow wobble and jitter, rounded to whole pixels.
class Hand {
public:
    // The fixed seed makes a table come out the same on each run. All draws share one generator,
    // so adding, removing or reordering a single `uniform` call changes each stroke made after it.
    explicit Hand(unsigned seed) : m_rng(seed) {}
    double uniform(double a, double b) { return std::uniform_real_distribution<double>(a, b)(m_rng); }

    // Walks the path segment by segment and drops points at random distances, each pushed sideways
    // by the wobble and then jittered on both axes. The path must hold at least one point, because
    // its last point is read at the end.
    Points trace(const Points &path, double jitter = 1.2, double wobble = 2.0)
    {
        Points out;
        // The phase starts the wobble anywhere in its period. At 0.01 to 0.03 radians per pixel
        // one full wave is about 209 to 628 pixels long, so a short stroke bends gently instead of
        // rippling.
        const double phase = uniform(0, 6.28), freq = uniform(0.01, 0.03);
        double travelled = 0;
        for (size_t i = 1; i < path.size(); ++i) {
            const QPointF a = path[i - 1], b = path[i];
            const double len = QLineF(a, b).length();
            // The segment's direction turned a quarter, at unit length, so `wobble` is in pixels.
            // Two equal neighbouring points give length 0, which would otherwise be divided by.
            const QPointF normal = len > 0 ? QPointF(-(b.y() - a.y()) / len, (b.x() - a.x()) / len) : QPointF();
            double t = 0;
            while (t < len) {
                const QPointF on = a + (b - a) * (t / len);
                // Counting from the start of the whole path keeps the wave's phase running on
                // across a corner instead of restarting it on each segment.
                const double w = wobble * std::sin(phase + freq * (travelled + t));
                const QPointF q = on + normal * w + QPointF(uniform(-jitter, jitter), uniform(-jitter, jitter));
                out.emplace_back(std::round(q.x()), std::round(q.y()));
                // The step is at least 2 pixels, so the loop ends. A segment of 180 pixels yields
                // between about 20 and 90 points.
                t += uniform(2.0, 9.0); // the pointer's speed changes along the way
            }
            travelled += len;
        }
        // The loop stops short of the segment's end, so the last point is added here, without
        // wobble or jitter: a traced stroke ends exactly on the path's rounded end.
        out.emplace_back(std::round(path.back().x()), std::round(path.back().y()));
        return out;
    }

private:
    std::mt19937 m_rng;
};

// Samples 121 points of an ellipse around `c`. `turn` is in degrees, while `from` and `sweep` are
// in radians; a negative sweep runs the other way, and one beyond 2 pi draws over its own start.
Points ellipsePath(QPointF c, double a, double b, double turn, double from, double sweep)
{
    Points p;
    for (int i = 0; i <= 120; ++i) {
        const double t = from + sweep * i / 120;
        const QPointF q(a * std::cos(t), b * std::sin(t));
        // The point is turned while still relative to the origin and moved to `c` afterwards, so
        // turning never shifts the centre.
        p.push_back(c + QTransform().rotate(turn).map(q));
    }
    return p;
}

// Corners a little rounded, as a hand turns them.
Points roundedPolygon(const Points &corners, double round, bool close, double overshoot)
{
    Points p;
    const size_t n = corners.size();
    // Corner 0 is visited twice: first only for the point where the pen sets off, and at i == n
    // for both of its points, which brings the path back to that start. Four corners give 1 + 2 *
    // 4 = 9 points.
    for (size_t i = 0; i <= n; ++i) {
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero at
        // corner 0.
        const QPointF prev = corners[(i + n - 1) % n], c = corners[i % n], next = corners[(i + 1) % n];
        const QLineF in(c, prev), out(c, next);
        // A cut takes at most a third of a side, so the cuts at its two ends cannot meet, however
        // short the side is.
        const double r1 = std::min(round, in.length() / 3), r2 = std::min(round, out.length() / 3);
        if (i == 0) {
            p.push_back(c + (next - c) * (r2 / out.length()));
            continue;
        }
        p.push_back(c + (prev - c) * (r1 / in.length()));
        p.push_back(c + (next - c) * (r2 / out.length()));
    }
    // The extra point lies on the line of the first side, measured from corner 0 and not from
    // where the pen set off. With a rounding of 6 and an overshoot of 10, the end runs 4 pixels
    // over the beginning.
    if (close && overshoot != 0) {
        const QPointF a = corners[0], b = corners[1];
        p.push_back(a + (b - a) * (overshoot / QLineF(a, b).length()));
    }
    return p;
}

// Five kinds, twelve strokes each. Their sizes start above those in the handwriting table: the
// shortest line is 180 pixels and the smallest ellipse 120 across, against a writing size of at
// most 110.
std::vector<Stroke> shapes()
{
    Hand hand(20270102);
    std::vector<Stroke> out;
    for (int i = 0; i < 12; ++i) {
        const double len = hand.uniform(180, 600), angle = hand.uniform(0, 360);
        const QPointF a(hand.uniform(100, 900), hand.uniform(100, 700));
        const QPointF b = a + QTransform().rotate(angle).map(QPointF(len, 0));
        out.push_back({"line " + std::to_string(i), RecognizedShape::Line, hand.trace({a, b}, 1.0, 1.5)});
    }
    for (int i = 0; i < 12; ++i) {
        // The first three are nearly square, with sides within 5 % of each other.
        const double w = hand.uniform(130, 420), h = i < 3 ? w * hand.uniform(0.95, 1.05) : hand.uniform(110, 360);
        const QPointF o(hand.uniform(50, 500), hand.uniform(50, 400));
        Points c{o, o + QPointF(w, 0), o + QPointF(w, h), o + QPointF(0, h)};
        // Starts the drawing at each of the four corners in turn; the direction around the
        // rectangle stays the same.
        std::rotate(c.begin(), c.begin() + i % 4, c.end());
        // The last three are clearly tilted; the others lean by up to 4 degrees, as a rectangle
        // meant to be upright does.
        const double tilt = i >= 9 ? hand.uniform(-30, 30) : hand.uniform(-4, 4);
        for (QPointF &q : c)
            q = QTransform().translate(o.x(), o.y()).rotate(tilt).translate(-o.x(), -o.y()).map(q);
        out.push_back({"rectangle " + std::to_string(i), RecognizedShape::Rectangle,
                       hand.trace(roundedPolygon(c, hand.uniform(3, 12), true, hand.uniform(-15, 20)))});
    }
    for (int i = 0; i < 12; ++i) {
        // Corners at least 30 degrees each.
        Points c;
        // Draws whole triangles until one has all three angles wide enough, so the number of
        // random draws used varies from triangle to triangle.
        for (;;) {
            const QPointF o(hand.uniform(100, 600), hand.uniform(100, 500));
            const double s = hand.uniform(170, 420);
            c = {o, o + QPointF(s * hand.uniform(0.6, 1.2), hand.uniform(-s / 3, s / 3)),
                 o + QPointF(s * hand.uniform(0.1, 0.8), s * hand.uniform(0.5, 1.1))};
            bool ok = true;
            for (int k = 0; k < 3; ++k) {
                // `angleTo` answers from 0 to 360 degrees, depending on the side the other line
                // lies on. Folding gives the angle inside the corner: 300 becomes 60.
                double ang = QLineF(c[k], c[(k + 1) % 3]).angleTo(QLineF(c[k], c[(k + 2) % 3]));
                ang = ang > 180 ? 360 - ang : ang;
                ok = ok && ang >= 30;
            }
            if (ok)
                break;
        }
        out.push_back({"triangle " + std::to_string(i), RecognizedShape::Triangle,
                       hand.trace(roundedPolygon(c, hand.uniform(3, 10), true, hand.uniform(-12, 18)))});
    }
    for (int i = 0; i < 12; ++i) {
        // The first four are circles, the rest have independent half axes.
        const double a = hand.uniform(70, 260), b = i < 4 ? a : hand.uniform(60, 240);
        // The end may stop about 14 degrees short of the start or run about 20 degrees past it.
        const double sweep = 2 * M_PI + hand.uniform(-0.25, 0.35);
        out.push_back({"ellipse " + std::to_string(i), RecognizedShape::Ellipse,
                       hand.trace(ellipsePath({500, 400}, a, b, hand.uniform(0, 180), hand.uniform(0, 6.28), sweep),
                                  1.2, 2.5)});
    }
    for (int i = 0; i < 12; ++i) {
        const double len = hand.uniform(170, 500), angle = hand.uniform(0, 360);
        const double barb = len * hand.uniform(0.18, 0.35), spread = hand.uniform(25, 40);
        const QPointF tail(hand.uniform(200, 800), hand.uniform(200, 600));
        const QTransform turn = QTransform().rotate(angle);
        const QPointF tip = tail + turn.map(QPointF(len, 0));
        // The barb is laid out for an arrow pointing right, then turned with the shaft. With a
        // spread of 30 and a barb of 50 it ends at about (-43, 25) from the tip, pointing back
        // towards the tail.
        const QPointF b1 = tip + turn.map(QTransform().rotate(180 - spread).map(QPointF(barb, 0)));
        const QPointF b2 = tip + turn.map(QTransform().rotate(180 + spread).map(QPointF(barb, 0)));
        // Drawn in one stroke: the shaft, out to one barb and back, then the other.
        const Points path = i % 2 ? Points{tail, tip, b1, tip, b2} : Points{tail, tip, b1, b2};
        out.push_back({"arrow " + std::to_string(i), RecognizedShape::Arrow, hand.trace(path, 1.0, 1.2)});
    }
    return out;
}

// The strokes of Chinese characters written at a size a teacher writes on a board
// (30 to 110 pixels), each kind several times, at different sizes and slants.
std::vector<Stroke> handwriting()
{
    Hand hand(6211);
    std::vector<Stroke> out;
    using Maker = std::function<Points(double s)>;
    // Each maker lays its stroke out near the origin with y growing downwards, scaled by `s`. Some
    // are true lines, corners or circles in form, such as 〇, and still must not become shapes.
    // Twenty kinds three times each give 60 strokes.
    const std::vector<std::pair<std::string, Maker>> kinds = {
        {"横", [](double s) { return Points{{0, 0}, {s, -s * 0.06}}; }},
        {"竖", [](double s) { return Points{{0, 0}, {s * 0.02, s}}; }},
        {"撇", [](double s) { return ellipsePath({-s, 0}, s, s * 1.1, 0, -0.1, 0.9); }},
        {"捺", [](double s) { return Points{{0, 0}, {s * 0.4, s * 0.35}, {s * 0.8, s * 0.75}, {s * 1.1, s * 0.8}}; }},
        {"点", [](double s) { return Points{{0, 0}, {s * 0.12, s * 0.15}}; }},
        {"提", [](double s) { return Points{{0, 0}, {s * 0.5, -s * 0.3}}; }},
        {"横折", [](double s) { return Points{{0, 0}, {s, 0}, {s * 0.95, s}}; }},
        {"竖钩", [](double s) { return Points{{0, 0}, {0, s}, {-s * 0.2, s * 0.85}}; }},
        {"横折钩", [](double s) { return Points{{0, 0}, {s, 0}, {s * 0.95, s}, {s * 0.75, s * 0.88}}; }},
        {"竖弯钩", [](double s) { return Points{{0, 0}, {0, s * 0.8}, {s * 0.15, s}, {s, s}, {s, s * 0.8}}; }},
        {"横撇", [](double s) { return Points{{0, 0}, {s * 0.8, 0}, {s * 0.1, s * 0.7}}; }},
        {"撇点", [](double s) { return Points{{s * 0.5, 0}, {0, s * 0.5}, {s * 0.6, s * 0.9}}; }},
        {"斜钩", [](double s) { return Points{{0, 0}, {s * 0.7, s}, {s * 0.75, s * 0.75}}; }},
        {"卧钩", [](double s) { return ellipsePath({s * 0.5, 0}, s * 0.5, s * 0.35, 0, 2.6, -2.3); }},
        {"口 (连笔)", [](double s) { return Points{{0, 0}, {0, s}, {0, 0}, {s, 0}, {s, s}, {0, s}}; }},
        {"〇", [](double s) { return ellipsePath({0, 0}, s / 2, s / 2, 0, 0, 6.3); }},
        {"乙", [](double s) { return Points{{0, 0}, {s * 0.8, 0}, {0, s * 0.7}, {s, s * 0.7}, {s, s * 0.5}}; }},
        {"了", [](double s) { return Points{{0, 0}, {s * 0.7, 0}, {s * 0.35, s * 0.3}, {s * 0.35, s}, {s * 0.2, s * 0.9}}; }},
        {"之 (连笔)", [](double s) { return Points{{s * 0.4, 0}, {s * 0.5, s * 0.1}, {0, s * 0.3}, {s * 0.7, s * 0.4}, {0, s}, {s * 1.1, s}}; }},
        {"又", [](double s) { return Points{{0, 0}, {s * 0.8, 0}, {s * 0.1, s}, {s * 0.2, s * 0.4}, {s, s}}; }},
    };
    for (const auto &[name, make] : kinds)
        for (int i = 0; i < 3; ++i) {
            const double size = hand.uniform(30, 110);
            const double slant = hand.uniform(-10, 10);
            Points path = make(size);
            // Qt applies the last call first: the stroke is slanted about its own origin and then
            // moved to its place on the page.
            const QTransform place = QTransform().translate(hand.uniform(100, 900), hand.uniform(100, 600)).rotate(slant);
            for (QPointF &q : path)
                q = place.map(q);
            out.push_back({name + " " + std::to_string(i), RecognizedShape::None, hand.trace(path, 0.8, 1.0)});
        }
    return out;
}

// Words for the failure messages. The switch has no default, so a compiler that checks enum
// switches can warn when a new kind is not named here.
const char *kindName(Kind k)
{
    switch (k) {
    case RecognizedShape::None:
        return "stroke";
    case RecognizedShape::Line:
        return "line";
    case RecognizedShape::Triangle:
        return "triangle";
    case RecognizedShape::Rectangle:
        return "rectangle";
    case RecognizedShape::Ellipse:
        return "ellipse";
    case RecognizedShape::Arrow:
        return "arrow";
    }
    return "?";
}

} // namespace

TEST(InkRecognizer, ShapesDrawnByHandAreRecognised)
{
    const std::vector<Stroke> table = shapes();
    // An empty table would meet the percentage below, 0 against 0, so its size is checked first.
    ASSERT_GE(table.size(), 60u);
    // The share is compared in whole numbers: of 60 strokes 57 right pass (5700 against 5700) and
    // 56 do not.
    int right = 0;
    std::string wrong;
    for (const Stroke &s : table) {
        const Kind got = recognizeStroke(s.points).kind;
        if (got == s.expected)
            ++right;
        else
            wrong += "  " + s.name + ": " + kindName(got) + "\n";
    }
    // At least 95 % of them.
    EXPECT_GE(right * 100, int(table.size()) * 95) << right << " of " << table.size() << "; wrong:\n" << wrong;
}

TEST(InkRecognizer, HandwritingStaysStrokes)
{
    const std::vector<Stroke> table = handwriting();
    ASSERT_GE(table.size(), 60u);
    // Of 60 strokes one may turn into a shape (100 against 120); a second fails the test.
    int shaped = 0;
    std::string which;
    for (const Stroke &s : table) {
        const Kind got = recognizeStroke(s.points).kind;
        if (got != RecognizedShape::None) {
            ++shaped;
            which += "  " + s.name + ": " + kindName(got) + "\n";
        }
    }
    // At most 2 % of them.
    EXPECT_LE(shaped * 100, int(table.size()) * 2) << shaped << " of " << table.size() << " became shapes:\n" << which;
}

TEST(InkRecognizer, WhatEachShapeBecomes)
{
    // One hand draws all the strokes below in order, so a stroke inserted between them changes
    // those that follow.
    Hand hand(7);
    // An upright rectangle gives its box; a square drawn a little uneven is square.
    const RecognizedShape rect = recognizeStroke(
        hand.trace(roundedPolygon({{100, 100}, {400, 100}, {400, 300}, {100, 300}}, 6, true, 10)));
    // The kind is asserted, not just expected, because the checks after it read fields that belong
    // to that kind.
    ASSERT_EQ(rect.kind, RecognizedShape::Rectangle);
    ASSERT_TRUE(rect.upright());
    // Wobble, jitter and rounding move a point of a side at most 2 + 1.2 + 0.5 = 3.7 pixels off
    // it, which leaves some room within 6.
    EXPECT_NEAR(rect.box.left(), 100, 6);
    EXPECT_NEAR(rect.box.right(), 400, 6);
    EXPECT_NEAR(rect.box.top(), 100, 6);
    EXPECT_NEAR(rect.box.bottom(), 300, 6);
    const RecognizedShape square = recognizeStroke(
        hand.trace(roundedPolygon({{100, 100}, {300, 100}, {300, 310}, {100, 310}}, 6, true, 10)));
    ASSERT_EQ(square.kind, RecognizedShape::Rectangle);
    // Drawn 200 by 210, so equal sides can only come from the recogniser evening them out.
    EXPECT_DOUBLE_EQ(square.box.width(), square.box.height());
    // A turned rectangle keeps its four corners.
    Points turned{{300, 100}, {500, 300}, {350, 450}, {150, 250}};
    const RecognizedShape tilted = recognizeStroke(hand.trace(roundedPolygon(turned, 5, true, 8)));
    ASSERT_EQ(tilted.kind, RecognizedShape::Rectangle);
    EXPECT_EQ(tilted.corners.size(), 4u);
    // A circle's box is square around its centre.
    const RecognizedShape circle = recognizeStroke(hand.trace(ellipsePath({400, 300}, 120, 118, 0, 1, 6.4)));
    ASSERT_EQ(circle.kind, RecognizedShape::Ellipse);
    EXPECT_NEAR(circle.box.center().x(), 400, 5);
    EXPECT_NEAR(circle.box.center().y(), 300, 5);
    EXPECT_NEAR(circle.box.width(), 240, 12);
    // The half axes drawn are 120 and 118, and still width and height must agree exactly, not just
    // within the tolerance above.
    EXPECT_DOUBLE_EQ(circle.box.width(), circle.box.height());
    // A line runs between its ends; an arrow from its tail to its tip.
    const RecognizedShape line = recognizeStroke(hand.trace({{100, 500}, {600, 420}}));
    ASSERT_EQ(line.kind, RecognizedShape::Line);
    EXPECT_NEAR(line.to.x(), 600, 3);
    const RecognizedShape arrow = recognizeStroke(hand.trace({{100, 100}, {400, 100}, {340, 70}, {400, 100}, {340, 130}}));
    ASSERT_EQ(arrow.kind, RecognizedShape::Arrow);
    EXPECT_NEAR(arrow.from.x(), 100, 3);
    // The pen finishes at the end of a barb, at x 340, so the tip has to be found inside the
    // stroke and not taken from its last point.
    EXPECT_NEAR(arrow.to.x(), 400, 4);
    // A scribble is none of them.
    EXPECT_EQ(recognizeStroke(hand.trace({{100, 100}, {300, 250}, {120, 300}, {320, 120}, {150, 90}, {330, 330}})).kind,
              RecognizedShape::None);
}
