// The overlay on a real X server: it shows the desktop as it was, the pen draws, the
// menu opens at the pointer and "退出" ends the program.
#include "E2E.h"

#include <QColor>
#include <algorithm>
#include <sys/wait.h>

namespace {

constexpr unsigned kBlue = 0xFF0000FF;

using Overlay = E2E;

TEST_F(Overlay, ShowsTheDesktopDrawsInBlueAndExitsFromTheMenu)
{
    start();
    // The screen looks unchanged when the overlay appears.
    const QImage first = screen();
    const QRect probe(50, 50, 400, 300);
    EXPECT_EQ(first.copy(probe), m_desktop.copy(probe));

    drag(100, 400, 400, 420);
    const QImage drawn = screen();
    for (int x = 110; x < 390; x += 20) {
        const int y = 400 + (x - 100) * 20 / 300;
        EXPECT_GT(countNear(drawn, QRect(x - 1, y - 3, 3, 7), kBlue), 0) << "no blue near " << x << "," << y;
    }
    // Far from the stroke the desktop is untouched.
    EXPECT_EQ(drawn.copy(QRect(500, 100, 100, 100)), m_desktop.copy(QRect(500, 100, 100, 100)));

    // A right-click opens the menu with its top-left corner at the pointer.
    click(600, 200, 3);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return s.copy(QRect(605, 205, 60, 60)) != m_desktop.copy(QRect(605, 205, 60, 60)); }))
        << "the menu did not open at the pointer";
    const QImage menu = screen();
    EXPECT_EQ(menu.copy(QRect(560, 160, 30, 30)), m_desktop.copy(QRect(560, 160, 30, 30)))
        << "something was drawn above and left of the pointer";
    key("Escape");
    settle(300);

    // "退出" is the last item of the menu.
    chooseFromMenu(600, 200, std::vector<const char *>{"退出"});
    EXPECT_EQ(waitExit(5000), 0) << stderrText().toStdString();
}

TEST_F(Overlay, UnknownOptionIsAUsageError)
{
    const std::string cmd = std::string(QUORVEL_BINARY) + " --no-such-option >/dev/null 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
}

namespace {

// What a command prints to stdout and stderr together, and its exit status.
std::pair<std::string, int> runQuiet(const std::string &cmd)
{
    FILE *p = popen((cmd + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while (p && (n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    const int status = p ? pclose(p) : -1;
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

} // namespace

TEST_F(Overlay, HelpAndMistakesSpeakTheSessionsLanguage)
{
    const std::string bin = QUORVEL_BINARY;
    struct Case {
        const char *env, *args;
        int status;
        const char *says;
    } cases[] = {
        {"LANG=zh_CN.UTF-8", "--help", 0, "用法：quorvel"},
        {"LANG=zh_CN.UTF-8", "-h", 0, "显示此帮助"},
        {"LANG=en_US.UTF-8", "--help", 0, "Usage: quorvel [OPTION]"},
        {"LANG=en_US.UTF-8", "-h", 0, "display this help and exit"},
        {"LANG=C", "--help", 0, "用法：quorvel [选项]"},
        {"LANG=zh_CN.UTF-8", "--screen", 2, "选项“--screen”后面缺少值"},
        {"LANG=en_US.UTF-8", "--data-dir", 2, "option '--data-dir' needs a value"},
        {"LANG=en_US.UTF-8", "--no-such-option", 2, "unrecognized option '--no-such-option'"},
        {"LANG=zh_CN.UTF-8", "--no-such-option", 2, "不认识的选项“--no-such-option”"},
        // Answered once the display is reached, with the screens there are.
        {"LANG=en_US.UTF-8", "--screen NOSUCH", 2, "no screen 'NOSUCH'; the screens are:"},
        {"LANG=zh_CN.UTF-8", "--screen NOSUCH", 2, "没有屏幕“NOSUCH”；屏幕有："},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.env) + " " + c.args);
        const auto [out, status] = runQuiet(std::string("env -u LC_ALL -u LANGUAGE ") + c.env + " " + bin + " " + c.args);
        EXPECT_EQ(status, c.status);
        EXPECT_NE(out.find(c.says), std::string::npos) << out;
    }
}

TEST_F(Overlay, NoDisplayIsOneClearLineAndStatusOne)
{
    // Neither X nor Wayland: nothing set, or set to displays nobody serves, with and
    // without Qt's platform named.
    for (const char *display :
         {"-u WAYLAND_DISPLAY DISPLAY=", "-u WAYLAND_DISPLAY DISPLAY=:97", "WAYLAND_DISPLAY=wayland-97 DISPLAY=",
          "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=wayland-97 DISPLAY=:97", "-u WAYLAND_DISPLAY QT_QPA_PLATFORM=wayland"}) {
        SCOPED_TRACE(display);
        const std::string cmd = std::string("env -u QT_QPA_PLATFORM ") + display + " " + QUORVEL_BINARY +
                                " 2>&1 >/dev/null | head -c 400";
        FILE *p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[512] = {};
        const size_t n = fread(buf, 1, sizeof buf - 1, p);
        pclose(p);
        const std::string out(buf, n);
        EXPECT_NE(out.find("quorvel:"), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        const std::string run = std::string("env -u QT_QPA_PLATFORM ") + display + " " + QUORVEL_BINARY +
                                " >/dev/null 2>&1";
        const int status = std::system(run.c_str());
        ASSERT_TRUE(WIFEXITED(status)) << "killed by a signal";
        EXPECT_EQ(WEXITSTATUS(status), 1);
    }
}

} // namespace
