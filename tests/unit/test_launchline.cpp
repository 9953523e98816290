// The launcher's quick look at the command line never shows the frozen screen for a line
// the full reading answers with anything but a plain run on the pointer's screen.
#include "app/CommandLine.h"
#include "app/LaunchLine.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

namespace {

struct LineCase {
    std::vector<std::string> args;
    bool picture;
};

TEST(LaunchLine, ShowsThePictureOnlyForAPlainRun)
{
    const LineCase cases[] = {
        {{}, true},
        {{"--data-dir", "/tmp/lesson"}, true},
        {{"--data-dir=/tmp/lesson"}, true},
        {{"-data-dir", "/tmp/lesson"}, true},
        {{"--data-dir", "a", "--data-dir", "b"}, true},
        {{"--help"}, false},
        {{"-h"}, false},
        {{"--version"}, false},
        {{"--list-screens"}, false},
        {{"--screen", "2"}, false},
        {{"--screen=HDMI-1"}, false},
        {{"--data-dir", "/tmp/x", "--screen", "1"}, false},
        {{"--data-dir"}, false},
        {{"--data-dir="}, false},
        {{"--data-dir", "--version"}, false},
        {{"--colour"}, false},
        {{"stray"}, false},
        {{"-"}, false},
        {{"--"}, false},
        {{"--", "--data-dir", "x"}, false},
        {{"--data-dir", "x", "stray"}, false},
    };
    for (const LineCase &c : cases) {
        std::vector<const char *> argv{"quorvel"};
        QStringList args;
        for (const std::string &a : c.args) {
            argv.push_back(a.c_str());
            args << QString::fromStdString(a);
        }
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const bool picture = launchShowsFirstPicture(int(argv.size()), argv.data());
        EXPECT_EQ(picture, c.picture);
        // Whatever it shows a picture for, the full reading runs the overlay on the
        // pointer's screen.
        if (picture) {
            const CommandLine line = parseCommandLine(args);
            EXPECT_EQ(line.outcome, CommandLine::Run);
            EXPECT_FALSE(line.listScreens);
            EXPECT_TRUE(line.screen.isEmpty());
        }
    }
}

} // namespace
