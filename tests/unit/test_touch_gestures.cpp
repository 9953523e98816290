// The touch gesture machine, fed by hand: which touches draw, which open the menu,
// which undo or redo, and which are ignored.
#include "touch/TouchGestures.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using A = TouchAction;
using P = TouchPoint;

// One step: an event at a time, or (with no points) a tick of the clock.
struct Step {
    // Milliseconds on the case's own clock, counted from its start and not from the step before.
    // Time passes for the machine only through this number, so no case has to wait.
    long long t;
    // A finger that is down may be left out of an event and still counts: in the two-finger tap,
    // finger 1 is not listed when finger 2 lands at 50 ms.
    std::vector<TouchPoint> points;
};

// The expected actions of all steps run together in one list, so a case fixes their order but not
// the step that gave each of them.
struct Case {
    const char *name;
    std::vector<Step> steps;
    std::vector<TouchAction> expected;
};

// These four build one point of an event, one helper for each state. The id is what ties a
// finger's points together from event to event, so a case must keep it the same from press to
// lift.
P down(int id, int x, int y) { return {id, QPoint(x, y), P::Pressed}; }
P to(int id, int x, int y) { return {id, QPoint(x, y), P::Moved}; }
P still(int id, int x, int y) { return {id, QPoint(x, y), P::Stationary}; }
P up(int id, int x, int y) { return {id, QPoint(x, y), P::Released}; }

// Lists are compared as text so that a failing case prints both sequences in readable form. An
// empty list gives an empty string.
std::string describe(const std::vector<TouchAction> &actions)
{
    // Indexed by the action's kind, so the names must stand in the order of the enumerators, and a
    // new kind needs its name here too.
    static const char *names[] = {"Press", "Move", "Release", "TakeBack", "Menu", "Undo", "Redo"};
    std::string s;
    for (const TouchAction &a : actions)
        s += std::string(names[a.kind]) + "(" + std::to_string(a.pos.x()) + "," + std::to_string(a.pos.y()) + ") ";
    return s;
}

// The first finger presses at once, before it is known what the touch will become, so a menu, undo
// or redo has to take that press back first. Many rows sit close to a limit: 599 ms is no hold and
// 600 ms is one, 8 px of wobble keeps the hold and 9 px loses it, a second finger joins at 50 ms
// and is ignored at 151 ms. In the last row no tick comes before the move at 700 ms, yet the menu
// opens at (100, 100): an overdue hold is settled before the event's own points are applied.
const Case kCases[] = {
    {"one finger draws like the primary button",
     {{0, {down(1, 10, 10)}}, {20, {to(1, 30, 10)}}, {40, {to(1, 50, 20)}}, {60, {up(1, 50, 20)}}},
     {{A::Press, {10, 10}}, {A::Move, {30, 10}}, {A::Move, {50, 20}}, {A::Release, {50, 20}}}},
    {"a held finger opens the menu and takes its press back",
     {{0, {down(1, 100, 100)}}, {300, {to(1, 104, 103)}}, {600, {}}, {900, {up(1, 104, 103)}}},
     {{A::Press, {100, 100}}, {A::Move, {104, 103}}, {A::TakeBack, {104, 103}}, {A::Menu, {104, 103}}}},
    {"the hold is measured from the press, not from the last move",
     {{0, {down(1, 100, 100)}}, {599, {still(1, 100, 100)}}, {599, {}}, {600, {}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Menu, {100, 100}}}},
    {"a stationary point's position is not a move (some sources report it as 0,0)",
     {{0, {down(1, 100, 100)}}, {30, {still(1, 0, 0), down(2, 200, 100)}}, {100, {up(1, 100, 100), up(2, 200, 100)}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Undo, {200, 100}}}},
    {"8 px of wobble is still a hold",
     {{0, {down(1, 100, 100)}}, {100, {to(1, 108, 100)}}, {100, {to(1, 100, 100)}}, {650, {}}},
     {{A::Press, {100, 100}}, {A::Move, {108, 100}}, {A::Move, {100, 100}}, {A::TakeBack, {100, 100}},
      {A::Menu, {100, 100}}}},
    {"a finger that wandered more than 8 px and came back is drawing, not holding",
     {{0, {down(1, 100, 100)}}, {100, {to(1, 109, 100)}}, {200, {to(1, 100, 100)}}, {1000, {}},
      {1100, {up(1, 100, 100)}}},
     {{A::Press, {100, 100}}, {A::Move, {109, 100}}, {A::Move, {100, 100}}, {A::Release, {100, 100}}}},
    {"a quick short tap is a press and a release",
     {{0, {down(1, 5, 5)}}, {80, {up(1, 5, 5)}}},
     {{A::Press, {5, 5}}, {A::Release, {5, 5}}}},
    {"two-finger tap undoes",
     {{0, {down(1, 100, 100)}}, {50, {down(2, 200, 100)}}, {150, {up(1, 102, 100)}}, {200, {up(2, 200, 103)}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Undo, {200, 103}}}},
    {"two fingers landing in one event, listed second first",
     {{0, {down(2, 200, 100), down(1, 100, 100)}}, {100, {up(1, 100, 100), up(2, 200, 100)}}},
     {{A::Press, {200, 100}}, {A::TakeBack, {200, 100}}, {A::Undo, {200, 100}}}},
    {"three-finger tap redoes",
     {{0, {down(1, 100, 100)}}, {40, {down(2, 150, 100)}}, {80, {down(3, 200, 100)}},
      {200, {up(1, 100, 100), up(2, 150, 100), up(3, 200, 100)}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Redo, {200, 100}}}},
    {"a two-finger tap held too long does nothing",
     {{0, {down(1, 100, 100)}}, {50, {down(2, 200, 100)}}, {251, {up(1, 100, 100), up(2, 200, 100)}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}}},
    {"two fingers that slide 16 px are not a tap",
     {{0, {down(1, 100, 100)}}, {50, {down(2, 200, 100)}}, {100, {to(2, 216, 100)}},
      {150, {up(1, 100, 100), up(2, 216, 100)}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}}},
    {"two fingers held still never open the menu",
     {{0, {down(1, 100, 100)}}, {50, {down(2, 200, 100)}}, {1000, {}}, {1100, {up(1, 100, 100), up(2, 200, 100)}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}}},
    {"a second touch after 150 ms is a palm: ignored, the stroke goes on",
     {{0, {down(1, 100, 100)}}, {151, {down(2, 300, 300)}}, {160, {to(1, 110, 100), to(2, 350, 300)}},
      {170, {up(2, 350, 300)}}, {180, {up(1, 110, 100)}}},
     {{A::Press, {100, 100}}, {A::Move, {110, 100}}, {A::Release, {110, 100}}}},
    {"a second touch after the first moved 16 px is ignored",
     {{0, {down(1, 100, 100)}}, {50, {to(1, 116, 100)}}, {60, {down(2, 300, 300)}}, {90, {up(1, 116, 100), up(2, 300, 300)}}},
     {{A::Press, {100, 100}}, {A::Move, {116, 100}}, {A::Release, {116, 100}}}},
    {"an ignored palm does not keep the hold from opening the menu",
     {{0, {down(1, 100, 100)}}, {200, {down(2, 300, 300)}}, {600, {}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Menu, {100, 100}}}},
    {"a touch still down after the stroke ended keeps new touches from drawing",
     {{0, {down(1, 100, 100)}}, {200, {down(2, 300, 300)}}, {250, {to(1, 150, 100)}}, {300, {up(1, 150, 100)}},
      {400, {down(3, 10, 10)}}, {450, {to(3, 40, 10)}}, {500, {up(3, 40, 10), up(2, 300, 300)}},
      {600, {down(4, 20, 20)}}, {650, {up(4, 20, 20)}}},
     {{A::Press, {100, 100}}, {A::Move, {150, 100}}, {A::Release, {150, 100}}, {A::Press, {20, 20}},
      {A::Release, {20, 20}}}},
    {"after the menu opened, the finger's lift and moves do nothing",
     {{0, {down(1, 100, 100)}}, {700, {to(1, 300, 300)}}, {800, {up(1, 300, 300)}}},
     {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Menu, {100, 100}}}},
};

TEST(TouchGestures, Table)
{
    for (const Case &c : kCases) {
        // A new machine for each case, since some cases end with a finger still down and the ids
        // are used again from case to case.
        TouchGestures machine;
        std::vector<TouchAction> got;
        for (const Step &s : c.steps) {
            // An empty list always becomes a tick here, so it cannot stand for an event without
            // points.
            const auto actions = s.points.empty() ? machine.tick(s.t) : machine.feed(s.points, s.t);
            got.insert(got.end(), actions.begin(), actions.end());
        }
        EXPECT_EQ(describe(got), describe(c.expected)) << c.name;
        // The machine must be idle only if the last step lifts its fingers; a case that ends in a
        // tick may leave one down. The test for an empty list has to come before front(), which
        // must not be called on an empty vector.
        EXPECT_TRUE(machine.idle() || c.steps.back().points.empty() ||
                    c.steps.back().points.front().state != P::Released)
            << c.name;
    }
}

TEST(TouchGestures, DeadlineIsTheHoldWhileItIsPossible)
{
    TouchGestures machine;
    EXPECT_FALSE(machine.deadline());
    // Starting at 1000 instead of 0 shows that the deadline is a point in time, 1000 + kHoldMs,
    // and not the time left.
    machine.feed({down(1, 0, 0)}, 1000);
    // An assertion that stops the test, because the next line dereferences the value.
    ASSERT_TRUE(machine.deadline());
    EXPECT_EQ(*machine.deadline(), 1000 + TouchGestures::kHoldMs);
    // 20 px is beyond the 8 px of wobble a hold allows, so there is no longer anything to wake up
    // for.
    machine.feed({to(1, 20, 0)}, 1100);
    EXPECT_FALSE(machine.deadline()) << "a moving finger is drawing";
}

TEST(TouchGestures, CancelFinishesTheStrokeAndStartsAfresh)
{
    TouchGestures machine;
    machine.feed({down(1, 0, 0)}, 0);
    machine.feed({to(1, 30, 0)}, 10);
    const auto actions = machine.cancel();
    // The cancel brings no position of its own, so the release is given where the finger was last
    // seen, at (30, 0).
    EXPECT_EQ(describe(actions), describe({{A::Release, {30, 0}}}));
    EXPECT_TRUE(machine.idle());
    // Finger 1 never reported its lift. If the cancel did not forget it, it would count as still
    // down and keep finger 5 from drawing.
    EXPECT_EQ(describe(machine.feed({down(5, 1, 1)}, 20)), describe({{A::Press, {1, 1}}}));
}

} // namespace

// The compositor taking the touches away: KWin keeps every touch of three fingers that
// land close together for itself, and the program sees only the first fingers and a
// cancel.
TEST(TouchGestures, ATouchTakenAwayAsTheThirdFingerLandsIsTheThreeFingerTap)
{
    // The steps are played first and the cancel follows them; with no steps the cancel meets a
    // machine that has seen nothing.
    struct Taken {
        const char *name;
        std::vector<Step> steps;
        long long at; // when the cancel comes
        std::vector<TouchAction> expected;
    };
    // What the cancel means depends on what was seen before it. One or two fingers, unmoved and
    // taken early (40 or 60 ms), give a redo at the first finger's place; a finger that has drawn
    // gets only its release. With two fingers the press is already taken back, so when they were
    // held too long or slid, nothing more follows.
    const Taken cases[] = {
        {"a cancel with no touch of ours down (one that went to the toolbar) does nothing", {}, 0, {}},
        {"fingers 30 ms apart: two seen, then the cancel",
         {{0, {down(1, 100, 100)}}, {30, {still(1, 100, 100), down(2, 150, 100)}}},
         60,
         {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Redo, {100, 100}}}},
        {"the first finger seen, the other two together",
         {{0, {down(1, 100, 100)}}},
         40,
         {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Redo, {100, 100}}}},
        {"a stroke under way is only finished",
         {{0, {down(1, 100, 100)}}, {40, {to(1, 140, 100)}}},
         300,
         {{A::Press, {100, 100}}, {A::Move, {140, 100}}, {A::Release, {140, 100}}}},
        {"a stroke taken early but after it moved is only finished",
         {{0, {down(1, 100, 100)}}, {20, {to(1, 130, 100)}}},
         40,
         {{A::Press, {100, 100}}, {A::Move, {130, 100}}, {A::Release, {130, 100}}}},
        {"two fingers held past a tap's time do nothing",
         {{0, {down(1, 100, 100)}}, {30, {still(1, 100, 100), down(2, 150, 100)}}},
         400,
         {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}}},
        {"two fingers that slid do nothing",
         {{0, {down(1, 100, 100)}}, {30, {still(1, 100, 100), down(2, 150, 100)}}, {60, {to(2, 190, 100)}}},
         90,
         {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}}},
        {"three fingers seen (a swipe the compositor took later) do nothing",
         {{0, {down(1, 100, 100), down(2, 150, 100), down(3, 200, 100)}}},
         50,
         {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}}},
        {"the menu's hold is not a tap",
         {{0, {down(1, 100, 100)}}, {600, {}}},
         700,
         {{A::Press, {100, 100}}, {A::TakeBack, {100, 100}}, {A::Menu, {100, 100}}}},
    };
    for (const Taken &c : cases) {
        TouchGestures machine;
        std::vector<TouchAction> got;
        for (const Step &s : c.steps) {
            const auto actions = s.points.empty() ? machine.tick(s.t) : machine.feed(s.points, s.t);
            got.insert(got.end(), actions.begin(), actions.end());
        }
        // Unlike cancel(), this needs the time, because the same two still fingers are a tap at 60
        // ms and nothing at 400 ms.
        const auto actions = machine.takenAway(c.at);
        got.insert(got.end(), actions.begin(), actions.end());
        EXPECT_EQ(describe(got), describe(c.expected)) << c.name;
        // No lift is fed after the cancel, so the machine has to let go of every finger by itself.
        EXPECT_TRUE(machine.idle()) << c.name;
        // A fresh finger a second later must draw at once, which shows that nothing of the old
        // touch is left, not even after the menu.
        EXPECT_EQ(describe(machine.feed({down(9, 5, 5)}, c.at + 1000)), describe({{A::Press, {5, 5}}})) << c.name;
    }
}

TEST(TouchGestures, FingersTakenBeforeAnyWasSeenRedoOnlyWhenNothingElseIsDown)
{
    TouchGestures machine;
    // No finger was fed, so the place of the redo has to come from the caller.
    EXPECT_EQ(describe(machine.takenUnseen({300, 200})), describe({{A::Redo, {300, 200}}}));
    EXPECT_TRUE(machine.idle());
    // A stroke being drawn meanwhile goes on, and nothing is redone.
    machine.feed({down(1, 100, 100)}, 0);
    // Empty text means no action at all: neither a redo nor a take-back of the stroke.
    EXPECT_EQ(describe(machine.takenUnseen({300, 200})), "");
    // The stroke goes on with a plain move and no second press, so finger 1 is still the one
    // drawing.
    EXPECT_EQ(describe(machine.feed({to(1, 150, 100)}, 20)), describe({{A::Move, {150, 100}}}));
}
