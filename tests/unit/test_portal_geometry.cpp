// Which part of a portal's picture of the whole desktop shows the overlay's output.
#include "platform/Portal.h"

#include <gtest/gtest.h>

namespace {

// Gives outputArea the size of a picture, the rectangles of the outputs and one of them, and
// checks which part of the picture belongs to that output. An empty rectangle is the answer when
// the picture cannot be matched to the desktop.
TEST(OutputArea, CutsTheOverlaysOutputOutOfTheWholeDesktop)
{
    struct Case {
        const char *what;
        QSize picture;
        QList<QRect> screens;
        QRect screen;
        QRect expected;
    };
    const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
    // At scale 2 the picture is 6400 wide for a desktop of 3200, so the right output moves from
    // 1920 to 3840 and grows to 2560 by 2048. Positions count from the desktop's top left corner,
    // so an output at -1920 begins at 0.
    const Case cases[] = {
        {"one output", {1920, 1080}, {left}, left, {0, 0, 1920, 1080}},
        {"one output at scale 2", {3840, 2160}, {left}, left, {0, 0, 3840, 2160}},
        {"the left of two", {3200, 1080}, {left, right}, left, {0, 0, 1920, 1080}},
        {"the right of two", {3200, 1080}, {left, right}, right, {1920, 0, 1280, 1024}},
        {"the right of two at scale 2", {6400, 2160}, {left, right}, right, {3840, 0, 2560, 2048}},
        {"a desktop that starts left of zero", {3200, 1080}, {left.translated(-1920, 0), right.translated(-1920, 0)},
         left.translated(-1920, 0), {0, 0, 1920, 1080}},
        {"an output above another", {1920, 2160}, {left, left.translated(0, 1080)}, left.translated(0, 1080),
         {0, 1080, 1920, 1080}},
        {"a picture whose shape is not the desktop's", {1920, 1200}, {left}, left, {}},
        {"no picture", {}, {left}, left, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(outputArea(c.picture, c.screens, c.screen), c.expected);
    }
}

} // namespace
