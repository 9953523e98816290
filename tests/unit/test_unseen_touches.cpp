// The seat's touches as a compositor sends them, and which cancels took fingers away
// before the toolkit delivered any of them.
#include "platform/UnseenTouches.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// "d1" a touch down on the window at (100 * id, 50), "o1" one down elsewhere, "u1" up,
// "f" a frame, "c" a cancel (whose answer is collected).
std::string run(const std::string &events)
{
    // A fresh tracker for each script, so no finger or frame carries over from one table case to
    // the next.
    UnseenTouches touches;
    std::string answers;
    // The index also moves inside the body: a touch event takes two characters, its kind and its
    // digit, while "f" and "c" take one.
    for (std::size_t i = 0; i < events.size(); ++i) {
        const char kind = events[i];
        if (kind == ' ')
            continue;
        if (kind == 'f') {
            touches.frame();
        } else if (kind == 'c') {
            // Each cancel adds its own brackets, so an empty answer still shows as "[ ]" and a
            // script with two cancels gives two groups, as in "[ ][ 200,50 300,50 ]".
            answers += "[";
            for (const QPoint &p : touches.cancel())
                answers += " " + std::to_string(p.x()) + "," + std::to_string(p.y());
            answers += " ]";
        } else {
            // Ids are a single digit. "d2" becomes a touch down of id 2 at (200, 50) with true,
            // "o2" the same with false.
            const int id = events[++i] - '0';
            if (kind == 'u')
                touches.up(id);
            else
                touches.down(id, QPoint(100 * id, 50), kind == 'd');
        }
    }
    return answers;
}

TEST(UnseenTouches, TellsOnlyOfFingersTakenBeforeTheirFrame)
{
    struct Case {
        const char *name;
        const char *events;
        const char *answers;
    } cases[] = {
        {"three fingers in one frame: two reach the client, then the cancel", "d1 d2 c", "[ 100,50 200,50 ]"},
        {"all three reach it before the cancel", "d1 d2 d3 c", "[ 100,50 200,50 300,50 ]"},
        {"30 ms apart: the toolkit delivered the first two", "d1 f d2 f c", "[ ]"},
        {"the first finger was delivered alone", "d1 f d2 c", "[ ]"},
        {"one finger is no tap", "d1 c", "[ ]"},
        {"one of the two landed on another surface", "d1 o2 c", "[ ]"},
        {"both on other surfaces", "o1 o2 c", "[ ]"},
        {"a cancel with nothing down", "c", "[ ]"},
        {"a finished tap, then one in a single frame", "d1 d2 f u1 u2 f d3 d4 c", "[ 300,50 400,50 ]"},
        {"a finger still down from before was delivered", "d1 d2 f u1 f d3 d4 c", "[ ]"},
        {"an empty frame delivers nothing", "f d1 d2 c", "[ 100,50 200,50 ]"},
        {"a cancel ends the sequence", "d1 f c d2 d3 c", "[ ][ 200,50 300,50 ]"},
    };
    // EXPECT rather than ASSERT, so one failing case is reported by its name and the rest still
    // run.
    for (const Case &c : cases)
        EXPECT_EQ(run(c.events), c.answers) << c.name;
}

TEST(UnseenTouches, ForgetsWhatWasDownWhenTheTouchScreenGoes)
{
    UnseenTouches touches;
    touches.down(1, {10, 10}, true);
    touches.frame();
    // Finger 1 was framed and never lifted; still counted as down, it would empty the answer
    // below, as in the "d1 f d2 c" case above.
    touches.reset();
    touches.down(2, {20, 20}, true);
    touches.down(3, {30, 30}, true);
    // The comparison is ordered: points are expected in the order the fingers landed.
    EXPECT_EQ(touches.cancel(), (std::vector<QPoint>{{20, 20}, {30, 30}}));
}

} // namespace
