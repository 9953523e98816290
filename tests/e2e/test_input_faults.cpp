// Faults from outside the program on a real X server: a display of palette colour, and
// a second start while one of the overlay's dialogs is open on a server without a
// window manager.
#include "E2E.h"

#include <QFile>
#include <QTemporaryDir>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// Waits for `pid` to end; its wait status, or -1 when it has not ended in `ms`.
int waitEnded(pid_t pid, int ms)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

// Runs the program with `display` and the given data folder; returns its pid. Its
// stderr goes to `errPath`.
pid_t runProgram(const std::string &display, const std::string &data, const std::string &errPath)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        if (!display.empty())
            setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        execl(QUORVEL_BINARY, QUORVEL_BINARY, "--data-dir", data.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

// An 8-bit palette display (PseudoColor) is refused at once with one line and status 1;
// Qt would crash painting on it as soon as a dialog opens.
TEST(InputFaultsX, APaletteDisplayIsRefusedInOneLine)
{
    if (system("command -v Xvfb >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no Xvfb";
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t server = fork();
    if (server == 0) {
        close(fds[0]);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x8", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    struct Stop {
        pid_t pid;
        ~Stop()
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    } stop{server};
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";

    QTemporaryDir dir;
    const std::string errPath = dir.filePath(QStringLiteral("stderr")).toStdString();
    const pid_t pid = runProgram(":" + number, dir.path().toStdString(), errPath);
    const int status = waitEnded(pid, 30000);
    if (status == -1) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    ASSERT_NE(status, -1) << "the program kept running on a palette display";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    QFile f(QString::fromStdString(errPath));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const std::string err = f.readAll().toStdString();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(err.rfind("quorvel: X display :" + number + " has 8-bit palette colour", 0), 0u) << err;
}

class SecondStartE2E : public E2E {
protected:
    // The program's window on top of all others, or 0 when another client's is.
    unsigned long topWindowOfOurs()
    {
        Window rootRet, parent, *kids = nullptr;
        unsigned n = 0;
        unsigned long top = 0;
        if (!XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &rootRet, &parent, &kids, &n))
            return 0;
        // Children come bottom first; the last one shown is on top.
        for (unsigned k = n; k-- > 0;) {
            XWindowAttributes a;
            if (XGetWindowAttributes(m_dpy, kids[k], &a) && a.map_state == IsViewable) {
                top = kids[k];
                break;
            }
        }
        if (kids)
            XFree(kids);
        return top;
    }
    // Whether a window of the program other than the overlay is shown.
    bool dialogShown()
    {
        const unsigned long top = topWindowOfOurs();
        return top != 0 && top != overlayWindow() && pidOf(top) == m_pid;
    }
    long pidOf(unsigned long w)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(m_dpy, w, XInternAtom(m_dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                               &format, &count, &after, &data) == Success &&
            data && count == 1 && format == 32)
            pid = long(*reinterpret_cast<unsigned long *>(data));
        if (data)
            XFree(data);
        return pid;
    }
    bool waitUntil(const std::function<bool()> &cond, int ms)
    {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!cond()) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }
};

// With the save dialog open and no window manager, a second start keeps the dialog on
// top with the keyboard: Esc closes it, and the overlay then draws as before.
TEST_F(SecondStartE2E, ADialogStaysOnTopOfTheOverlay)
{
    start();
    chooseFromMenu(400, 300, std::vector<const char *>{"保存"});
    ASSERT_TRUE(waitUntil([&] { return dialogShown(); }, 10000)) << "the save dialog did not open";
    const unsigned long dialog = topWindowOfOurs();

    QTemporaryDir dir;
    const pid_t second =
        runProgram(std::string(), dataDir().toStdString(), dir.filePath(QStringLiteral("stderr")).toStdString());
    const int status = waitEnded(second, 20000);
    if (status == -1) {
        kill(second, SIGKILL);
        waitpid(second, nullptr, 0);
    }
    ASSERT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    // The running copy has had the command line; what it does with it reaches the
    // server with its next requests.
    settle(500);
    EXPECT_EQ(topWindowOfOurs(), dialog) << "the overlay was raised over its own dialog";

    key("Escape");
    ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }, 5000)) << "Esc did not reach the dialog";
    EXPECT_EQ(topWindowOfOurs(), overlayWindow());
    const QImage before = screen();
    drag(100, 400, 300, 400);
    EXPECT_TRUE(waitFor([&](const QImage &s) { return s != before; })) << "the overlay no longer draws";
    EXPECT_TRUE(running());
}

// Runs a program to its end; true when it ended with status 0.
bool runTool(const std::vector<std::string> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The screen's output, whose mode the test changes with xrandr as a driver does: to a
// mode of one pixel and back, the frame buffer staying as it is.
class ScreenSizeE2E : public SecondStartE2E {
protected:
    void SetUp() override
    {
        if (system("command -v xrandr >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no xrandr";
        runTool({"xrandr", "--newmode", "quorvel-1x1", "1", "1", "2", "3", "4", "1", "2", "3", "4"});
        if (!runTool({"xrandr", "--addmode", "screen", "quorvel-1x1"}))
            GTEST_SKIP() << "the X server's output takes no new mode";
        SecondStartE2E::SetUp();
    }
    void TearDown() override
    {
        SecondStartE2E::TearDown();
        runTool({"xrandr", "--output", "screen", "--mode", "1280x800"});
        runTool({"xrandr", "--delmode", "screen", "quorvel-1x1"});
        runTool({"xrandr", "--rmmode", "quorvel-1x1"});
    }
    bool shrink() { return runTool({"xrandr", "--fb", "1280x800", "--output", "screen", "--mode", "quorvel-1x1"}); }
    bool growBack() { return runTool({"xrandr", "--output", "screen", "--mode", "1280x800"}); }
    // Pixels of the row band around `y` between x = 100 and 500 that differ from `ground`.
    static int changedAlong(const QImage &now, const QImage &ground, int y)
    {
        int n = 0;
        for (int x = 100; x < 500; ++x)
            for (int dy = -2; dy <= 2; ++dy)
                n += now.pixel(x, y + dy) != ground.pixel(x, y + dy);
        return n;
    }
};

// The screen shrinks to a single pixel and grows back (a mode change gone through an
// empty mode): the ink is where it was, not collapsed onto the first row and column.
TEST_F(ScreenSizeE2E, InkSurvivesTheScreenShrinkingToOnePixelAndBack)
{
    if (width() != 1280 || height() != 800)
        GTEST_SKIP() << "needs the 1280x800 server of the test command";
    start();
    const QImage ground = screen();
    drag(100, 300, 500, 300);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return changedAlong(s, ground, 300) > 300; }));
    const int ink = changedAlong(screen(), ground, 300);

    ASSERT_TRUE(shrink());
    settle(1500);
    ASSERT_TRUE(growBack());
    settle(1500);
    ASSERT_TRUE(running()) << stderrText().toStdString();
    EXPECT_TRUE(waitFor([&](const QImage &s) { return changedAlong(s, ground, 300) >= ink * 9 / 10; }))
        << "the stroke is gone after the round trip: " << changedAlong(screen(), ground, 300) << " of " << ink;
    // The overlay still draws where the pointer is.
    const QImage before = screen();
    drag(100, 500, 500, 500);
    EXPECT_TRUE(waitFor([&](const QImage &s) { return changedAlong(s, before, 500) > 300; }));
}

} // namespace

