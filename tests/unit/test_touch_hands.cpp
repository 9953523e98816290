// Palms and writers sorted out of a hand's touches, fed by hand: which steps each touch
// makes, and which touches go on to the gesture machine.
#include "touch/TouchHands.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using H = HandStep;
using P = TouchPoint;

constexpr double kPalm = 100; // the palm width the cases set

// A contact of 0 stands for a touch whose size is not reported; such a touch is never taken for a
// palm when it lands.
P down(int id, int x, int y, double contact = 0) { return {id, QPoint(x, y), P::Pressed, contact}; }
P to(int id, int x, int y, double contact = 0) { return {id, QPoint(x, y), P::Moved, contact}; }
P still(int id, int x, int y, double contact = 0) { return {id, QPoint(x, y), P::Stationary, contact}; }
P up(int id, int x, int y, double contact = 0) { return {id, QPoint(x, y), P::Released, contact}; }

struct Step {
    long long t;
    std::vector<TouchPoint> points; // none: a tick of the clock
};

// Both outputs of the sorter are checked: the steps it makes itself and the points it leaves for
// the gesture machine. A touch can show up in both, as the finger that grows into a palm does.
struct Case {
    const char *name;
    bool writers;
    std::vector<Step> steps;
    std::vector<HandStep> expected;
    // Only ids are kept, one for each point and event, so a finger passed on through four events
    // is listed four times.
    std::vector<int> passedOn; // the ids of the points handed on, in order
};

// The id and the diameter are part of the text, so a step given to the wrong touch or with an old
// width fails too.
std::string describe(const std::vector<HandStep> &steps)
{
    // Indexed by the step's kind, so the order must be that of the enumerators.
    static const char *names[] = {"PalmDown", "PalmMove", "PalmUp", "WriterDown", "WriterMove", "WriterUp",
                                  "WriterDrop", "Menu"};
    std::string s;
    for (const HandStep &h : steps)
        s += std::string(names[h.kind]) + "#" + std::to_string(h.id) + "(" + std::to_string(h.pos.x()) + "," +
             std::to_string(h.pos.y()) + " d" + std::to_string(h.diameter) + ") ";
    return s;
}

// A touch that has become a palm stays one until it lifts: the growing finger lifts with a contact
// of 50, below the width of 100, and still ends in PalmUp. PalmUp carries the width reported with
// the lift, even 0. A writer that lifts at a new place first moves there, as from (110, 30) to
// (120, 40), so the end of its stroke is not lost. Once two writers have been down together, the
// one left makes no long press either: the tick at 1500 ms gives nothing.
const Case kCases[] = {
    {"fingers without a size go on to the gesture machine untouched",
     false,
     {{0, {down(1, 10, 10)}}, {10, {to(1, 20, 10), down(2, 50, 50)}}, {20, {up(1, 20, 10), up(2, 50, 50)}}},
     {},
     {1, 1, 2, 1, 2}},
    {"a contact as wide as the palm width rubs out while it lasts, and never reaches the gestures",
     false,
     {{0, {down(1, 10, 10, 120)}}, {10, {to(1, 30, 10, 140)}}, {20, {still(1, 30, 10, 140)}}, {30, {up(1, 30, 10)}}},
     {{H::PalmDown, 1, {10, 10}, 120}, {H::PalmMove, 1, {30, 10}, 140}, {H::PalmUp, 1, {30, 10}, 0}},
     {}},
    {"a palm lying still rubs out again only where it moved or as its size changed",
     false,
     {{0, {down(1, 50, 50, 120)}}, {10, {to(1, 50, 50, 120)}}, {20, {to(1, 50, 50, 130)}}, {30, {to(1, 50, 50, 130)}},
      {40, {up(1, 50, 50, 130)}}},
     {{H::PalmDown, 1, {50, 50}, 120}, {H::PalmMove, 1, {50, 50}, 130}, {H::PalmUp, 1, {50, 50}, 130}},
     {}},
    {"a palm beside a drawing finger: the finger goes on, alone",
     false,
     {{0, {down(1, 10, 10, 10)}}, {30, {still(1, 10, 10, 10), down(2, 400, 300, 200)}},
      {40, {to(1, 60, 10, 10), to(2, 410, 300, 200)}}, {50, {up(1, 60, 10, 10), up(2, 410, 300, 200)}}},
     {{H::PalmDown, 2, {400, 300}, 200}, {H::PalmMove, 2, {410, 300}, 200}, {H::PalmUp, 2, {410, 300}, 200}},
     {1, 1, 1, 1}},
    {"a finger that grows into a palm ends what it began, then rubs out",
     false,
     {{0, {down(1, 10, 10, 20)}}, {10, {to(1, 20, 10, 150)}}, {20, {to(1, 30, 10, 150)}}, {30, {up(1, 30, 10, 50)}}},
     {{H::PalmDown, 1, {20, 10}, 150}, {H::PalmMove, 1, {30, 10}, 150}, {H::PalmUp, 1, {30, 10}, 50}},
     {1, 1}},
    {"every finger writes on its own with several writers, none reaching the gestures",
     true,
     {{0, {down(1, 10, 10), down(2, 100, 10)}}, {10, {to(1, 20, 20), still(2, 100, 10)}},
      {20, {up(1, 20, 20), to(2, 110, 30)}}, {30, {up(2, 120, 40)}}},
     {{H::WriterDown, 1, {10, 10}}, {H::WriterDown, 2, {100, 10}}, {H::WriterMove, 1, {20, 20}},
      {H::WriterUp, 1, {20, 20}}, {H::WriterMove, 2, {110, 30}}, {H::WriterMove, 2, {120, 40}},
      {H::WriterUp, 2, {120, 40}}},
     {}},
    {"a lone writer held still opens the menu, its stroke dropped, its lift ignored",
     true,
     {{0, {down(1, 100, 100)}}, {300, {to(1, 104, 103)}}, {600, {}}, {700, {to(1, 130, 103)}}, {800, {up(1, 130, 103)}}},
     {{H::WriterDown, 1, {100, 100}}, {H::WriterMove, 1, {104, 103}}, {H::WriterDrop, 1, {104, 103}},
      {H::Menu, 1, {104, 103}}},
     {}},
    {"two writers down make no long press",
     true,
     {{0, {down(1, 100, 100)}}, {100, {still(1, 100, 100), down(2, 300, 100)}}, {700, {}}, {800, {up(1, 100, 100)}},
      {1500, {}}, {1600, {up(2, 300, 100)}}},
     {{H::WriterDown, 1, {100, 100}}, {H::WriterDown, 2, {300, 100}}, {H::WriterUp, 1, {100, 100}},
      {H::WriterUp, 2, {300, 100}}},
     {}},
    {"a writer that moved more than the slop is writing, not holding",
     true,
     {{0, {down(1, 100, 100)}}, {100, {to(1, 120, 100)}}, {100, {to(1, 100, 100)}}, {900, {}}, {950, {up(1, 100, 100)}}},
     {{H::WriterDown, 1, {100, 100}}, {H::WriterMove, 1, {120, 100}}, {H::WriterMove, 1, {100, 100}},
      {H::WriterUp, 1, {100, 100}}},
     {}},
};

TEST(TouchHands, SortsEachTouchAsThePalmWidthAndTheModeSay)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        TouchHands hands;
        hands.setPalmWidth(kPalm);
        hands.setWriters(c.writers);
        // One list for the whole case: sort() adds its steps to it, while those of tick() are
        // returned and appended below.
        std::vector<HandStep> got;
        std::vector<int> passed;
        for (const Step &s : c.steps) {
            if (s.points.empty()) {
                // A tick can only bring due steps, such as the drop and the menu of a long press;
                // it has no points to pass on.
                const auto due = hands.tick(s.t);
                got.insert(got.end(), due.begin(), due.end());
                continue;
            }
            for (const TouchPoint &p : hands.sort(s.points, s.t, got))
                passed.push_back(p.id);
        }
        EXPECT_EQ(describe(got), describe(c.expected));
        EXPECT_EQ(passed, c.passedOn);
        // Every case lifts all its touches by the last step, so this holds without exception.
        EXPECT_TRUE(hands.idle());
    }
}

TEST(TouchHands, ThePalmWidthFollowsTheScreensPhysicalSizeWhereKnown)
{
    struct Row {
        const char *what;
        double mm, screenPixels, screenMm, dpi, pixels;
    };
    // With a physical width the pixels are mm * screenPixels / screenMm: 30 * 1920 / 1430 = 40.28,
    // and the dots per inch are not used, as the laptop's 144 shows. Without one they are mm /
    // 25.4 * dpi: 30 / 25.4 * 96 = 113.39.
    const Row rows[] = {
        {"a 65-inch classroom panel, 1920 px over 1430 mm", 30, 1920, 1430, 96, 40.28},
        {"a 15-inch laptop, 1920 px over 344 mm", 30, 1920, 344, 144, 167.44},
        {"no physical size: by the dots per inch", 30, 1920, 0, 96, 113.39},
        {"no size and no dots per inch: 96", 30, 0, 0, 0, 113.39},
        {"0 mm: palm erasing off", 0, 1920, 344, 96, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The expected values are rounded to two decimals, hence the tolerance.
        EXPECT_NEAR(TouchHands::pixelsFor(r.mm, r.screenPixels, r.screenMm, r.dpi), r.pixels, 0.01);
    }
}

TEST(TouchHands, NoPalmWidthOrNoContactSizeLeavesEveryTouchAsItWas)
{
    // Each pair switches off one half of the comparison: a width of 0 against a huge contact, then
    // a real width against touches of unknown size.
    for (const auto &[width, contact] : {std::pair{0.0, 500.0}, std::pair{kPalm, 0.0}}) {
        SCOPED_TRACE(width);
        TouchHands hands;
        hands.setPalmWidth(width);
        std::vector<HandStep> got;
        const auto rest = hands.sort({down(1, 10, 10, contact), down(2, 30, 10, contact)}, 0, got);
        EXPECT_TRUE(got.empty());
        EXPECT_EQ(rest.size(), 2u);
    }
}

TEST(TouchHands, OffThePageEveryTouchGoesOnAsItIs)
{
    TouchHands hands;
    hands.setPalmWidth(kPalm);
    hands.setWriters(true);
    std::vector<HandStep> got;
    // The last argument puts the touches off the page. There it outranks both settings: the
    // contact of 500 would be a palm and the other touch a writer.
    const auto rest = hands.sort({down(1, 10, 10, 500), down(2, 30, 10)}, 0, got, false);
    EXPECT_TRUE(got.empty()) << describe(got);
    EXPECT_EQ(rest.size(), 2u);
    // Touches passed on this way are not remembered, so the sorter is idle although both are still
    // down.
    EXPECT_TRUE(hands.idle());
}

TEST(TouchHands, TenWritersAtMostAndCancelEndsThemWhereTheyAre)
{
    TouchHands hands;
    hands.setWriters(true);
    std::vector<TouchPoint> eleven;
    // The ids run from 0 to 10, so the finger with id 10 is the one too many.
    for (int i = 0; i < 11; ++i)
        eleven.push_back(down(i, 10 * i, 10));
    std::vector<HandStep> got;
    // Nothing is passed on, so the eleventh finger does not fall through to the gestures either.
    EXPECT_TRUE(hands.sort(eleven, 0, got).empty());
    ASSERT_EQ(got.size(), TouchHands::kMaxWriters) << describe(got);
    // sort() only adds to the list, so it is emptied to let the next check see the steps of this
    // move alone.
    got.clear();
    hands.sort({to(10, 500, 500)}, 10, got);
    EXPECT_TRUE(got.empty()) << "the eleventh finger wrote: " << describe(got);
    // Each writer gets an ordinary WriterUp and not a WriterDrop, so what was written up to the
    // cancel is ended and not thrown away.
    const auto ended = hands.cancel();
    ASSERT_EQ(ended.size(), TouchHands::kMaxWriters);
    for (const HandStep &h : ended)
        EXPECT_EQ(h.kind, H::WriterUp);
    EXPECT_TRUE(hands.idle());
    EXPECT_FALSE(hands.deadline());
}

} // namespace
