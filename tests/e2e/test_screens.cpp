// The overlay on a desktop of two screens side by side: one wide Xvfb screen split into
// two RandR monitors, which Qt reports as two screens, LEFT (primary) and RIGHT.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr unsigned kBlue = 0xFF0000FF;
const QRect kLeft(0, 0, 1280, 800), kRight(1280, 0, 1280, 800);

// Runs a command and waits for it; true when it exits with status 0.
bool run(const std::vector<std::string> &args)
{
    const pid_t pid = fork();
    if (pid == 0) {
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

class TwoScreens : public E2E {
protected:
    void SetUp() override
    {
        // The two-screen test entry runs these on a 2560x800 server of their own (started
        // with -noreset, which keeps it alive when a monitor is removed).
        Display *dpy = XOpenDisplay(nullptr);
        const int width = dpy ? DisplayWidth(dpy, DefaultScreen(dpy)) : 0;
        if (dpy)
            XCloseDisplay(dpy);
        if (width != 2560)
            GTEST_SKIP() << "needs the 2560x800 server of the two-screen test entry";
        // A test before may have left them, or removed one.
        run({"xrandr", "--delmonitor", "LEFT"});
        run({"xrandr", "--delmonitor", "RIGHT"});
        ASSERT_TRUE(run({"xrandr", "--setmonitor", "LEFT", "1280/338x800/211+0+0", "screen"}));
        ASSERT_TRUE(run({"xrandr", "--setmonitor", "RIGHT", "1280/338x800/211+1280+0", "none"}));
        E2E::SetUp(); // puts the pointer at the bottom-right corner, on RIGHT
    }

    // Where the program's overlay is now: the viewable top-level window of a screen's size.
    QRect overlay()
    {
        QRect found;
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        XSync(m_dpy, False);
        if (XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &kids, &n)) {
            for (unsigned k = 0; k < n; ++k) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_dpy, kids[k], &a) && a.map_state == IsViewable && a.width >= 640)
                    found = QRect(a.x, a.y, a.width, a.height);
            }
            if (kids)
                XFree(kids);
        }
        return found;
    }
    bool overlayOn(const QRect &where)
    {
        for (int i = 0; i < 100; ++i) {
            if (overlay() == where)
                return true;
            settle(50);
        }
        return false;
    }
    int blueOnRow(const QImage &img, const QRect &screen, int y)
    {
        return countNear(img, QRect(screen.x(), y - 2, screen.width(), 5), kBlue);
    }

};

TEST_F(TwoScreens, TheOverlayCoversTheScreenUnderThePointerAndLeavesTheOtherLive)
{
    m_expectWindow = kRight;
    start();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(overlay(), kRight);
    QImage s = screen();
    EXPECT_EQ(s.copy(kRight), m_desktop.copy(kRight)) << "the snapshot is not the right screen's picture";

    // The left screen stays live: a new desktop picture shows there at once.
    QImage changed = m_desktop;
    changed.fill(qRgb(30, 200, 30));
    setDesktop(changed);
    settle(300);
    s = screen();
    EXPECT_EQ(s.pixel(300, 300), qRgb(30, 200, 30)) << "the left screen is covered";
    EXPECT_NE(s.pixel(1800, 300), qRgb(30, 200, 30)) << "the overlay's snapshot changed";

    drag(1400, 300, 1700, 300);
    EXPECT_TRUE(waitFor([&](const QImage &img) { return countNear(img, QRect(1450, 298, 200, 5), kBlue) > 300; }))
        << "the stroke is not under the pointer";

    const QImage saved = saveThroughDialog(1800, 500, typableDir() + QStringLiteral("/right.bmp"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), kRight.size());
    EXPECT_GT(countNear(saved.convertToFormat(QImage::Format_RGB32), QRect(170, 298, 200, 5), kBlue), 300);
}

TEST_F(TwoScreens, ScreenOptionChoosesByNameOrNumberAndAnUnknownOneListsThem)
{
    struct Case {
        const char *value;
        QRect where;
    };
    for (const Case c : {Case{"LEFT", kLeft}, Case{"2", kRight}, Case{"1", kLeft}}) {
        SCOPED_TRACE(c.value);
        m_expectWindow = c.where;
        start({"--screen", c.value});
        if (HasFatalFailure())
            return;
        EXPECT_EQ(overlay(), c.where);
        key("x", {"Control_L"});
        EXPECT_EQ(waitExit(5000), 0);
    }
    m_expectWindow = QRect();
    const int status = std::system((std::string(QUORVEL_BINARY) + " --screen BEAMER > " +
                                    (dataDir() + QStringLiteral("/list.txt")).toStdString() + " 2>&1")
                                       .c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    QFile list(dataDir() + QStringLiteral("/list.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(list.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("LEFT")) && text.contains(QStringLiteral("RIGHT"))) << text.toStdString();
}

TEST_F(TwoScreens, SwitchingScreensBringsEachScreensOwnInkBack)
{
    m_expectWindow = kRight;
    start();
    if (HasFatalFailure())
        return;
    drag(1400, 300, 1700, 300); // ink on the right screen
    moveTo(1800, 600);
    key("Tab", {"Control_L"});
    ASSERT_TRUE(overlayOn(kLeft)) << "Ctrl+Tab did not move the overlay";
    EXPECT_TRUE(waitFor([&](const QImage &img) { return img.copy(kLeft) == m_desktop.copy(kLeft); }))
        << "the left screen's snapshot is not its own picture";
    drag(100, 500, 400, 500); // ink on the left screen
    EXPECT_TRUE(waitFor([&](const QImage &img) { return blueOnRow(img, kLeft, 500) > 300; }));

    key("Tab", {"Control_L"});
    ASSERT_TRUE(overlayOn(kRight));
    EXPECT_TRUE(waitFor([&](const QImage &img) { return blueOnRow(img, kRight, 300) > 300; }))
        << "the right screen's ink did not come back";
    EXPECT_EQ(blueOnRow(screen(), kRight, 500), 0) << "the left screen's ink followed";

    key("Tab", {"Control_L"});
    ASSERT_TRUE(overlayOn(kLeft));
    EXPECT_TRUE(waitFor([&](const QImage &img) { return blueOnRow(img, kLeft, 500) > 300; }))
        << "the left screen's ink did not come back";
}

TEST_F(TwoScreens, AScreenThatGoesAwayTakesTheOverlayAndItsInkToAnother)
{
    m_expectWindow = kRight;
    start();
    if (HasFatalFailure())
        return;
    drag(1400, 300, 1700, 300);
    ASSERT_TRUE(run({"xrandr", "--delmonitor", "RIGHT"}));
    ASSERT_TRUE(overlayOn(kLeft)) << "the overlay did not move to the remaining screen";
    EXPECT_TRUE(running());
    // The ink keeps its place on the overlay.
    EXPECT_TRUE(waitFor([&](const QImage &img) { return countNear(img, QRect(170, 298, 200, 5), kBlue) > 300; }))
        << "the ink was lost";
    key("x", {"Control_L"});
    EXPECT_EQ(waitExit(5000), 0);
}

TEST_F(TwoScreens, ALaterStartNamingAScreenBringsTheOverlayThere)
{
    m_expectWindow = kRight;
    start();
    if (HasFatalFailure())
        return;
    drag(1400, 300, 1700, 300); // ink on the right screen
    EXPECT_TRUE(waitFor([&](const QImage &img) { return blueOnRow(img, kRight, 300) > 300; }));

    // Out on the desktop, a start that names the left screen brings the overlay there.
    key("d", {"Control_L"});
    ASSERT_TRUE(overlayOn(QRect())) << "Ctrl+D did not hide the overlay";
    EXPECT_TRUE(run({QUORVEL_BINARY, "--screen", "LEFT"})) << "the later start failed";
    ASSERT_TRUE(overlayOn(kLeft));
    EXPECT_TRUE(waitFor([&](const QImage &img) { return img.copy(kLeft) == m_desktop.copy(kLeft); }))
        << "the left screen's page is not its own clean picture";
    EXPECT_TRUE(running());

    // While shown, a start that names the right screen by number takes it back there,
    // to that screen's ink.
    EXPECT_TRUE(run({QUORVEL_BINARY, "--screen", "2"}));
    ASSERT_TRUE(overlayOn(kRight));
    EXPECT_TRUE(waitFor([&](const QImage &img) { return blueOnRow(img, kRight, 300) > 300; }))
        << "the right screen's ink did not come back";
    key("x", {"Control_L"});
    EXPECT_EQ(waitExit(5000), 0);
}

// A later start that names the other screen while the save dialog is open leaves the
// overlay and its dialog where they are; once the dialog closes, the overlay goes.
TEST_F(TwoScreens, AMoveToAnotherScreenWaitsForAnOpenDialog)
{
    m_expectWindow = kRight;
    start();
    if (HasFatalFailure())
        return;
    const auto shown = [&] {
        int n = 0;
        Window root, parent, *kids = nullptr;
        unsigned count = 0;
        XSync(m_dpy, False);
        if (XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &kids, &count)) {
            for (unsigned k = 0; k < count; ++k) {
                XWindowAttributes a;
                n += XGetWindowAttributes(m_dpy, kids[k], &a) && a.map_state == IsViewable;
            }
            if (kids)
                XFree(kids);
        }
        return n;
    };
    const int before = shown();
    chooseFromMenu(1800, 400, std::vector<const char *>{"保存"});
    bool opened = false;
    for (int i = 0; i < 200 && !opened; ++i) {
        opened = shown() > before;
        if (!opened)
            settle(50);
    }
    ASSERT_TRUE(opened) << "the save dialog did not open";

    EXPECT_TRUE(run({QUORVEL_BINARY, "--screen", "LEFT"})) << "the later start failed";
    settle(500);
    EXPECT_GT(shown(), before) << "the dialog went away";
    EXPECT_TRUE(overlayOn(kRight)) << "the overlay left its screen under its own dialog";

    key("Escape");
    ASSERT_TRUE(overlayOn(kLeft)) << "the overlay did not move once the dialog closed";
    EXPECT_TRUE(running());
    EXPECT_EQ(shown(), before) << "a window is left open: " << stderrText().toStdString();
    key("x", {"Control_L"});
    EXPECT_EQ(waitExit(5000), 0);
}

TEST_F(TwoScreens, EachScreenKeepsItsOwnScale)
{
    // The right screen at two device pixels per logical pixel, the left at one. The
    // pointer and the read-back work in device pixels on both.
    extraEnv = {"QT_SCREEN_SCALE_FACTORS=LEFT=1;RIGHT=2"};
    m_expectWindow = kRight;
    start();
    if (HasFatalFailure())
        return;
    struct Side {
        QRect where;
        int y;         // the row a stroke is drawn along, in device pixels
        int thickness; // the default 3-pixel pen, in device pixels
        const char *file;
    };
    const QString saves = typableDir();
    for (const Side &side : {Side{kRight, 300, 6, "right.bmp"}, Side{kLeft, 500, 3, "left.bmp"}}) {
        SCOPED_TRACE(side.file);
        ASSERT_TRUE(overlayOn(side.where));
        EXPECT_TRUE(waitFor([&](const QImage &img) { return img.copy(side.where) == m_desktop.copy(side.where); }))
            << "the snapshot is not shown pixel for pixel";
        const int x0 = side.where.x() + 200, x1 = side.where.x() + 900;
        drag(x0, side.y, x1, side.y, 20);
        ASSERT_TRUE(waitFor([&](const QImage &img) { return blueOnRow(img, side.where, side.y) > 600; }))
            << "the stroke is not under the pointer";
        const QImage s = screen();
        for (int x : {x0 + 100, x0 + 350, x1 - 100}) {
            int thickness = 0;
            for (int y = side.y - 20; y < side.y + 20; ++y)
                thickness += near(s.pixel(x, y), kBlue);
            EXPECT_GE(thickness, side.thickness - 1) << "at x " << x;
            EXPECT_LE(thickness, side.thickness + 1) << "at x " << x;
        }
        const QImage saved =
            saveThroughDialog(side.where.x() + 1100, 700, saves + QLatin1Char('/') + QLatin1String(side.file));
        ASSERT_FALSE(saved.isNull());
        EXPECT_EQ(saved.size(), side.where.size()) << "not saved at the screen's device resolution";
        EXPECT_GT(countNear(saved.convertToFormat(QImage::Format_RGB32), QRect(250, side.y - 2, 600, 5), kBlue), 600);
        moveTo(side.where.x() + 1100, 700);
        key("Tab", {"Control_L"});
    }
    ASSERT_TRUE(overlayOn(kRight)) << "Ctrl+Tab did not bring the overlay back";
    EXPECT_TRUE(waitFor([&](const QImage &img) { return blueOnRow(img, kRight, 300) > 600; }))
        << "the right screen's ink did not come back at its scale";
    key("x", {"Control_L"});
    EXPECT_EQ(waitExit(5000), 0);
}

} // namespace
