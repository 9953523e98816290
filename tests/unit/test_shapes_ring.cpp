// The shape ring: drawing order, finding order, removal and ownership.
#include "platform/Canvas.h"
#include "shapes/Unit.h"
#include "scene/UnitLink.h"

#include <QRegion>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// A line that counts how many of its kind are alive, to prove the ring frees them.
class CountedLine : public UnitLine {
public:
    static int alive;
    CountedLine(int x1, int y1, int x2, int y2)
    {
        ++alive;
        SetStart(x1, y1);
        SetEnd(x2, y2);
    }
    ~CountedLine() override { --alive; }
};
int CountedLine::alive = 0;

// Walks the ring both ways and checks every link against its neighbours.
void expectSoundRing(const UnitLink &ring, const std::vector<Unit *> &newestFirst)
{
    ASSERT_EQ(ring.Count(), int(newestFirst.size()));
    if (newestFirst.empty()) {
        EXPECT_EQ(ring.Head, nullptr);
        EXPECT_EQ(ring.Newest(), nullptr);
        return;
    }
    const sUnit *n = ring.Head;
    for (Unit *expected : newestFirst) {
        EXPECT_EQ(n->Shape, expected);
        EXPECT_EQ(n->Next->Prev, n);
        EXPECT_EQ(n->Prev->Next, n);
        n = n->Next;
    }
    EXPECT_EQ(n, ring.Head);
    EXPECT_EQ(ring.Head->Prev->Shape, newestFirst.back());
    EXPECT_EQ(ring.Newest(), newestFirst.front());
}

class ShapeRing : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A, B and C all cross the point (50, 50); C is the newest.
        a = new CountedLine(0, 0, 100, 100);
        b = new CountedLine(0, 100, 100, 0);
        c = new CountedLine(0, 10, 100, 90);
        ring.Add(a);
        ring.Add(b);
        ring.Add(c);
    }
    UnitLink ring;
    Unit *a = nullptr, *b = nullptr, *c = nullptr;
};

TEST_F(ShapeRing, DrawsOldestFirstWithAClearBrush)
{
    expectSoundRing(ring, {c, b, a});
    RecordingCanvas canvas;
    ring.DrawAll(canvas);
    const std::vector<std::string> expected = {"MoveTo(0,0)",   "LineTo(100,100)", "MoveTo(0,100)",
                                               "LineTo(100,0)", "MoveTo(0,10)",    "LineTo(100,90)"};
    EXPECT_EQ(canvas.log, expected);
    EXPECT_EQ(canvas.Brush.Style(), bsClear);
}

TEST(ShapeRingEmpty, TouchesNothing)
{
    UnitLink ring;
    RecordingCanvas canvas;
    ring.DrawAll(canvas);
    ring.DrawAll(canvas, QRegion(0, 0, 100, 100));
    EXPECT_TRUE(canvas.log.empty());
    EXPECT_EQ(canvas.Brush.Style(), bsSolid);
    EXPECT_EQ(ring.Count(), 0);
    EXPECT_EQ(ring.FindAt(1, 1), nullptr);
    EXPECT_EQ(ring.Newest(), nullptr);
    ring.Remove(nullptr);
    EXPECT_EQ(ring.Count(), 0);
}

TEST_F(ShapeRing, FindsTheNewestShapeHit)
{
    EXPECT_EQ(ring.FindAt(50, 50), c);
    EXPECT_EQ(ring.FindAt(80, 81), a);  // only A is that close
    EXPECT_EQ(ring.FindAt(20, 80), b);
    EXPECT_EQ(ring.FindAt(50, 200), nullptr);
    ring.Remove(c);
    EXPECT_EQ(ring.FindAt(50, 50), b);
}

// The newest shape misses and two older ones hit: the nearer of the two in age wins.
// Walking the ring the wrong way from the newest (to the oldest, then newer) would
// meet the older hit first.
TEST(ShapeRingFind, NewestMissesTwoOlderHit)
{
    UnitLink ring;
    Unit *oldest = new CountedLine(500, 500, 600, 500); // far away
    Unit *older = new CountedLine(0, 50, 100, 50);      // crosses (50, 50)
    Unit *newer = new CountedLine(50, 0, 50, 100);      // crosses (50, 50)
    Unit *newest = new CountedLine(300, 300, 400, 300); // far away
    for (Unit *u : {oldest, older, newer, newest})
        ring.Add(u);
    EXPECT_EQ(ring.FindAt(50, 50), newer);
    EXPECT_EQ(ring.FindAt(10, 50), older); // only the older one is that close
    EXPECT_EQ(ring.FindAt(350, 300), newest);
    ring.Remove(newer);
    EXPECT_EQ(ring.FindAt(50, 50), older);
}

TEST_F(ShapeRing, RemovalTable)
{
    CountedLine stranger(1, 1, 2, 2);
    const int start = CountedLine::alive;
    ring.Remove(&stranger); // unlisted: no change
    ring.Remove(nullptr);   // null: no change
    expectSoundRing(ring, {c, b, a});
    EXPECT_EQ(CountedLine::alive, start);

    ring.Remove(b); // middle
    expectSoundRing(ring, {c, a});
    EXPECT_EQ(CountedLine::alive, start - 1);
    ring.Remove(c); // newest
    expectSoundRing(ring, {a});
    ring.Remove(a); // only
    expectSoundRing(ring, {});
    EXPECT_EQ(CountedLine::alive, start - 3);
}

TEST_F(ShapeRing, NewestAfterRemovingNewestFirst)
{
    ring.Remove(c);
    EXPECT_EQ(ring.Newest(), b);
    ring.Remove(b);
    EXPECT_EQ(ring.Newest(), a);
    ring.Add(c = new CountedLine(5, 5, 9, 9));
    expectSoundRing(ring, {c, a});
}

TEST_F(ShapeRing, ContainsOnlyListedShapes)
{
    EXPECT_TRUE(ring.Contains(a));
    EXPECT_TRUE(ring.Contains(c));
    EXPECT_FALSE(ring.Contains(nullptr));
    CountedLine stranger(1, 1, 2, 2);
    EXPECT_FALSE(ring.Contains(&stranger));
}

// An item gives its place to what is left of it: nothing, one or several items, oldest
// first, wherever it sits; the item leaves unfreed and every other item keeps its place.
TEST_F(ShapeRing, ReplaceTable)
{
    struct Case {
        const char *name;
        int at;     // 0 = a (oldest), 1 = b, 2 = c (newest)
        int pieces; // how many items take its place
    };
    const Case cases[] = {{"oldest by none", 0, 0}, {"middle by none", 1, 0}, {"newest by none", 2, 0},
                          {"oldest by one", 0, 1},  {"middle by three", 1, 3}, {"newest by two", 2, 2}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        UnitLink r;
        Unit *items[] = {new CountedLine(0, 0, 1, 1), new CountedLine(0, 0, 2, 2), new CountedLine(0, 0, 3, 3)};
        for (Unit *u : items)
            r.Add(u);
        sUnit *node = r.Head;
        while (node->Shape != items[k.at])
            node = node->Next;
        std::vector<Unit *> with;
        for (int i = 0; i < k.pieces; ++i)
            with.push_back(new CountedLine(10 + i, 0, 20, 20));
        const int aliveBefore = CountedLine::alive;
        r.Replace(node, with);
        EXPECT_EQ(CountedLine::alive, aliveBefore);
        std::vector<Unit *> newestFirst;
        for (int i = 2; i >= 0; --i) {
            if (i != k.at) {
                newestFirst.push_back(items[i]);
                continue;
            }
            for (auto it = with.rbegin(); it != with.rend(); ++it)
                newestFirst.push_back(*it);
        }
        expectSoundRing(r, newestFirst);
        EXPECT_EQ(r.IndexOf(with.empty() ? nullptr : with.front()), with.empty() ? -1 : k.at);
        delete items[k.at];
    }
}

TEST(ShapeRingReplace, OnlyItemByTwo)
{
    UnitLink r;
    auto *only = new CountedLine(0, 0, 1, 1);
    r.Add(only);
    auto *older = new CountedLine(0, 0, 2, 2), *newer = new CountedLine(0, 0, 3, 3);
    r.Replace(r.Head, {older, newer});
    expectSoundRing(r, {newer, older});
    r.Replace(r.Head->Next, {});
    expectSoundRing(r, {newer});
    r.Replace(r.Head, {});
    expectSoundRing(r, {});
    // What Replace takes out is the caller's.
    delete only;
    delete older;
    delete newer;
}

TEST(ShapeRingOwnership, DestructionFreesEveryShape)
{
    const int before = CountedLine::alive;
    {
        UnitLink ring;
        for (int i = 0; i < 50; ++i)
            ring.Add(new CountedLine(i, 0, i + 10, 10));
        EXPECT_EQ(CountedLine::alive, before + 50);
    }
    EXPECT_EQ(CountedLine::alive, before);
    {
        UnitLink one;
        one.Add(new CountedLine(0, 0, 1, 1));
    }
    EXPECT_EQ(CountedLine::alive, before);
}

TEST(ShapeRingArea, DrawsOnlyWhatReachesTheAreaAndEveryBoxlessShape)
{
    UnitLink ring;
    auto *left = new UnitLine;
    left->SetStart(10, 10);
    left->SetEnd(50, 10);
    auto *right = new UnitLine;
    right->SetStart(500, 10);
    right->SetEnd(600, 10);
    auto *text = new UnitText;
    text->SetStart(700, 700);
    text->SetEnd(800, 760);
    bool armed = false;
    text->Armed = &armed;
    ring.Add(left);
    ring.Add(text);
    ring.Add(right);
    RecordingCanvas canvas;
    ring.DrawAll(canvas, QRegion(0, 0, 100, 100));
    const std::vector<std::string> expected = {"MoveTo(10,10)", "LineTo(50,10)"};
    EXPECT_EQ(canvas.log, expected);
    EXPECT_TRUE(armed);
    EXPECT_EQ(canvas.Brush.Style(), bsClear);
}

} // namespace
