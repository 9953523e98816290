// The overlay over a slide show: page keys turn the slide show's pages, each slide
// keeps its own ink and history, desktop mode lets the slide show have the pointer, and
// starting the program again brings the one running copy back.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// The slide show's page colours (tests/e2e/slideshow).
QRgb pageColour(int page)
{
    static const QRgb table[] = {0xC86432, 0x32A050, 0xA0A028, 0x8C3C8C, 0x3C8C8C,
                                 0xB4783C, 0x64B464, 0x966450, 0x5A785A, 0xC8A078};
    return table[(page - 1) % 10];
}

const QRgb kInk = 0x0000FF;   // the pen's starting colour
const QRgb kClick = 0xFFE600; // the slide show's click mark

pid_t spawn(const std::vector<std::string> &args, const std::string &out)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

class SlidesE2E : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_logPath = (dataDir() + QStringLiteral("/../slides.txt")).toStdString();
        m_slides = spawn({SLIDESHOW_BINARY}, m_logPath);
        ASSERT_GT(m_slides, 0);
        ASSERT_TRUE(waitFor([](const QImage &s) { return near(s.pixel(20, 20), pageColour(1)); }, 10000))
            << "the slide show did not appear";
        // The pointer rests on the slide show, away from where the tests draw.
        moveTo(width() - 5, height() - 5);
        start();
        ASSERT_TRUE(waitWindows(2)) << "the overlay did not appear over the slide show";
    }

    void TearDown() override
    {
        if (m_slides > 0) {
            kill(m_slides, SIGTERM);
            waitpid(m_slides, nullptr, 0);
        }
        E2E::TearDown();
    }

    // Mapped top-level windows covering the whole screen: the slide show, and the
    // overlay while it is shown.
    int fullScreenWindows()
    {
        int count = 0;
        Window rootRet, parent, *kids = nullptr;
        unsigned n = 0;
        if (XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &rootRet, &parent, &kids, &n)) {
            for (unsigned k = 0; k < n; ++k) {
                XWindowAttributes a;
                if (XGetWindowAttributes(m_dpy, kids[k], &a) && a.map_state == IsViewable && a.width == width() &&
                    a.height == height())
                    ++count;
            }
            if (kids)
                XFree(kids);
        }
        return count;
    }

    bool waitWindows(int count, int timeoutMs = 8000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 20) {
            if (fullScreenWindows() == count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The overlay is back over the slide show's page `page`.
    bool waitOverlayOnPage(int page, int timeoutMs = 10000)
    {
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            if (fullScreenWindows() == 2 && near(screen().pixel(20, 20), pageColour(page)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A page key to the overlay, and the wait for the turn to end: the overlay goes, and
    // comes back over the new page.
    bool turnTo(const char *keysym, int page)
    {
        key(keysym);
        return waitOverlayOnPage(page);
    }

    int inkAlong(const QImage &s, int y) { return countNear(s, QRect(100, y - 3, 200, 7), kInk, 40); }

    // User and system time the process has used, in clock ticks.
    static long cpuTicks(pid_t pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return -1;
        const QByteArray line = stat.readAll();
        const QList<QByteArray> f = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return f.size() > 12 ? f[11].toLong() + f[12].toLong() : -1;
    }

    // quorvel processes started by this test that are still running.
    int ourCopies()
    {
        int n = 0;
        const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &e : entries) {
            bool isPid = false;
            e.toInt(&isPid);
            if (!isPid)
                continue;
            QFile stat(QStringLiteral("/proc/%1/stat").arg(e));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const int close = line.lastIndexOf(')');
            const QByteArray name = line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1);
            const QList<QByteArray> rest = line.mid(close + 2).split(' ');
            if (name == "quorvel" && rest.size() > 1 && rest[1].toInt() == getpid() && rest[0] != "Z")
                ++n;
        }
        return n;
    }

    std::string slideLog()
    {
        QFile f(QString::fromStdString(m_logPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll().replace('\n', ' ').toStdString() : std::string();
    }

    pid_t m_slides = -1;
    std::string m_logPath;
};

} // namespace

TEST_F(SlidesE2E, EachSlideKeepsItsInkAndItsOwnUndo)
{
    drag(100, 100, 300, 100);
    drag(100, 150, 300, 150);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 100) > 100 && inkAlong(s, 150) > 100; }));

    ASSERT_TRUE(turnTo("Next", 2)) << "PageDown did not bring the overlay back on page 2";
    QImage s = screen();
    EXPECT_EQ(inkAlong(s, 100), 0) << "page 1's ink shows on page 2";
    EXPECT_EQ(inkAlong(s, 150), 0);
    drag(100, 200, 300, 200);
    ASSERT_TRUE(waitFor([&](const QImage &img) { return inkAlong(img, 200) > 100; }));

    ASSERT_TRUE(turnTo("Prior", 1)) << "PageUp did not bring the overlay back on page 1";
    ASSERT_TRUE(waitFor([&](const QImage &img) { return inkAlong(img, 100) > 100 && inkAlong(img, 150) > 100; }))
        << "page 1's ink did not come back";
    EXPECT_EQ(inkAlong(screen(), 200), 0) << "page 2's ink shows on page 1";

    // Undo belongs to page 1: its own last stroke goes, the first stays.
    key("z", {"Control_L"});
    ASSERT_TRUE(waitFor([&](const QImage &img) { return inkAlong(img, 150) == 0; }));
    EXPECT_GT(inkAlong(screen(), 100), 100);

    // The menu's "下一页" turns the page too.
    chooseFromMenu(600, 400, std::vector<const char *>{"更多", "下一页"});
    ASSERT_TRUE(waitOverlayOnPage(2));
    ASSERT_TRUE(waitFor([&](const QImage &img) { return inkAlong(img, 200) > 100; })) << "page 2's ink is gone";
    EXPECT_EQ(inkAlong(screen(), 100), 0);
    EXPECT_TRUE(running());
}

TEST_F(SlidesE2E, FiveFastPageDownsTurnFivePages)
{
    // Struck as fast as the server takes them, before the overlay has had time to go.
    const KeyCode next = XKeysymToKeycode(m_dpy, XStringToKeysym("Next"));
    for (int i = 0; i < 5; ++i) {
        XTestFakeKeyEvent(m_dpy, next, True, 0);
        XTestFakeKeyEvent(m_dpy, next, False, 0);
    }
    XSync(m_dpy, False);
    ASSERT_TRUE(waitOverlayOnPage(6, 20000))
        << "the overlay did not come back on page 6; windows: " << fullScreenWindows() << std::hex
        << ", colour: " << (screen().pixel(20, 20) & 0xFFFFFF) << ", slide show: " << slideLog();
    // Nothing more is on its way: the page stays.
    settle(600);
    EXPECT_TRUE(near(screen().pixel(20, 20), pageColour(6)));
    EXPECT_EQ(fullScreenWindows(), 2);
}

TEST_F(SlidesE2E, DesktopModeAndASecondStartBringTheOneCopyBack)
{
    drag(100, 100, 300, 100);
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 100) > 100; }));

    key("d", {"Control_L"});
    ASSERT_TRUE(waitWindows(1)) << "Ctrl+D did not hide the overlay";
    // The slide show has the pointer now.
    click(600, 500);
    ASSERT_TRUE(waitFor([](const QImage &s) { return near(s.pixel(600, 500), kClick, 30); }))
        << "the slide show did not get the click";
    EXPECT_EQ(inkAlong(screen(), 100), 0);
    // Hidden, the program waits without using the processor: over a second of the
    // slide show's time it uses at most two clock ticks.
    const long before = cpuTicks(m_pid);
    settle(1000);
    EXPECT_LE(cpuTicks(m_pid) - before, 2);

    // Started again: the second start hands over and ends, the first comes back with
    // the slide's ink over the live picture (the click mark included).
    const pid_t second = spawn({QUORVEL_BINARY, "--data-dir", dataDir().toStdString()}, m_logPath);
    int status = -1;
    for (int waited = 0; waited < 10000; waited += 20) {
        if (waitpid(second, &status, WNOHANG) == second)
            break;
        EXPECT_LE(fullScreenWindows(), 2) << "a second overlay appeared";
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(WIFEXITED(status)) << "the second start did not end";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ASSERT_TRUE(waitWindows(2)) << "the running copy did not come back";
    ASSERT_TRUE(waitFor([&](const QImage &s) { return inkAlong(s, 100) > 100; })) << "the ink did not come back";
    EXPECT_TRUE(near(screen().pixel(600, 500), kClick, 30));
    EXPECT_EQ(ourCopies(), 1);
    EXPECT_EQ(fullScreenWindows(), 2);

    // Started while it is already shown: still one copy, one window.
    const pid_t third = spawn({QUORVEL_BINARY}, m_logPath);
    status = -1;
    for (int waited = 0; waited < 10000 && waitpid(third, &status, WNOHANG) != third; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(ourCopies(), 1);
    EXPECT_EQ(fullScreenWindows(), 2);
    EXPECT_TRUE(running());
}

TEST_F(SlidesE2E, ACrashedCopyDoesNotBlockTheNextStart)
{
    // The running copy dies without removing its socket; the next start is a new copy.
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
    ASSERT_TRUE(waitWindows(1));
    start();
    ASSERT_TRUE(waitWindows(2)) << "a start after a crash did not show the overlay: " << stderrText().toStdString();
    EXPECT_EQ(ourCopies(), 1);
}
