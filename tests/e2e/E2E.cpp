// End-to-end harness implementation with Xlib and XTest.
#include "E2E.h"
#include "app/MenuTable.h"

#include <cstring>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "RootPicture.h"
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <cerrno>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs the program as a child process and judges it by the pixels on the screen. SetUp opens an X
// connection and paints a known root picture, start forks the program and polls until its window
// is mapped, the input calls fake events on the same connection, and screen reads the root window
// back. XSync waits only for the X server, not for the program, so fixed pauses give the program
// time to react. TearDown ends the child before its temporary directory goes.
void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Shared by the whole file, so one fixture can be live at a time; resetting it deletes the data
// directory and the captured output.
std::unique_ptr<QTemporaryDir> g_tmp;

// The CPU time the process's threads have had, in nanoseconds, and whether one of them
// is runnable (running or waiting for a core); false when the process is gone.
bool cpuOf(long pid, qint64 &ns, bool &runnable)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    const QStringList tids = tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    if (tids.isEmpty())
        return false;
    for (const QString &tid : tids) {
        QFile sched(tasks.filePath(tid + QStringLiteral("/schedstat")));
        if (sched.open(QIODevice::ReadOnly))
            ns += sched.readAll().split(' ').value(0).toLongLong();
        QFile stat(tasks.filePath(tid + QStringLiteral("/stat")));
        if (stat.open(QIODevice::ReadOnly)) {
            // "pid (name) S ...": the name may hold spaces and brackets; the state
            // follows the last ')'.
            const QByteArray line = stat.readAll();
            const qsizetype close = line.lastIndexOf(')');
            if (close >= 0 && close + 2 < line.size() && line[close + 2] == 'R')
                runnable = true;
        }
    }
    return true;
}

// The process at the other end of the display connection: the X server.
long serverPid(Display *dpy)
{
    ucred peer{};
    socklen_t len = sizeof peer;
    if (getsockopt(ConnectionNumber(dpy), SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0)
        return -1;
    return peer.pid;
}

} // namespace

bool near(unsigned rgb, unsigned expected, int tolerance)
{
    // Channels are compared one by one and the top byte is ignored. With tolerance 8, red 0xF7
    // still matches 0xFF, but 0xF6 does not.
    auto ch = [](unsigned v, int s) { return int((v >> s) & 0xFF); };
    for (int s : {0, 8, 16})
        if (std::abs(ch(rgb, s) - ch(expected, s)) > tolerance)
            return false;
    return true;
}

int countNear(const QImage &img, const QRect &area, unsigned colour, int tolerance)
{
    int n = 0;
    // Clipping keeps pixel() inside the image; an area wholly outside becomes an empty rectangle,
    // so the loops do not run and the count is 0.
    const QRect a = area.intersected(img.rect());
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += near(img.pixel(x, y), colour, tolerance);
    return n;
}

namespace {
// Windows come and go while the tests look at them (a second start's plain first
// window lives a few milliseconds): a request about one that has gone is no reason to
// end the test, as Xlib's own handler would. Fixtures with a handler of their own set it
// in their SetUp, after this.
int ignoreVanishedWindows(Display *, XErrorEvent *)
{
    return 0;
}
} // namespace

E2E::E2E()
{
    XSetErrorHandler(ignoreVanishedWindows);
}

void E2E::SetUp()
{
    const char *display = std::getenv("DISPLAY");
    // The skip leaves SetUp here, but TearDown still runs, which is why it checks m_pid and m_dpy
    // first.
    if (!display || !*display)
        GTEST_SKIP() << "no X display; the test command runs these tests on Xvfb";
    m_dpy = XOpenDisplay(display);
    ASSERT_NE(m_dpy, nullptr) << "cannot open display " << display;
    m_width = DisplayWidth(m_dpy, DefaultScreen(m_dpy));
    m_height = DisplayHeight(m_dpy, DefaultScreen(m_dpy));
    g_tmp = std::make_unique<QTemporaryDir>();
    m_dataDir = g_tmp->path() + QStringLiteral("/data");
    QDir().mkpath(m_dataDir);
    m_stderrPath = g_tmp->path() + QStringLiteral("/stderr.txt");
    moveTo(m_width - 1, m_height - 1);
    setDesktop(desktopPicture(m_width, m_height));
}

void E2E::TearDown()
{
    if (m_pid > 0) {
        if (running()) {
            kill(m_pid, SIGTERM);
            if (waitExit(3000) == -1) {
                kill(m_pid, SIGKILL);
                waitpid(m_pid, nullptr, 0);
            }
        }
        m_pid = -1;
    }
    if (m_dpy) {
        // Release anything a failed test left held.
        for (int b = 1; b <= 3; ++b)
            XTestFakeButtonEvent(m_dpy, b, False, 0);
        XSync(m_dpy, False);
        XCloseDisplay(m_dpy);
        m_dpy = nullptr;
    }
    g_tmp.reset();
    for (const QString &dir : m_typableDirs)
        QDir(dir).removeRecursively();
    m_typableDirs.clear();
}

QString E2E::typableDir()
{
    for (int n = 0;; ++n) {
        const QString dir = QStringLiteral("/tmp/quorvel-e2e-%1-%2").arg(getpid()).arg(n);
        // mkdir fails on anything already there, whoever made it.
        if (::mkdir(QFile::encodeName(dir).constData(), 0700) == 0) {
            m_typableDirs.push_back(dir);
            return dir;
        }
        if (errno != EEXIST)
            return {};
    }
}

QImage E2E::desktopPicture(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Squares of 40 pixels take one of three colours by diagonal: (100, 50) gives 2 + 1 =
            // 3, so band 0. The gradient g runs from 60 to at most 159, which keeps every channel
            // away from 0 and 255.
            const int band = (x / 40 + y / 40) % 3;
            const int g = 60 + (x * 100) / std::max(1, w);
            line[x] = band == 0 ? qRgb(200, g, 90) : band == 1 ? qRgb(90, 170, g) : qRgb(g, 110, 150);
        }
    }
    return img;
}

void E2E::setDesktop(const QImage &picture)
{
    m_desktop = picture.convertToFormat(QImage::Format_RGB32);
    putRootPicture(m_dpy, m_desktop);
}

QImage E2E::screen() const
{
    const Window root = DefaultRootWindow(m_dpy);
    XImage *xi = XGetImage(m_dpy, root, 0, 0, m_width, m_height, AllPlanes, ZPixmap);
    if (!xi)
        return {};
    // This image only borrows the XImage's memory, so the deep copy must be made before
    // XDestroyImage frees it.
    QImage img(reinterpret_cast<const uchar *>(xi->data), m_width, m_height, xi->bytes_per_line,
               QImage::Format_RGB32);
    QImage copy = img.copy();
    XDestroyImage(xi);
    return copy;
}

void E2E::start(const std::vector<std::string> &args)
{
    std::vector<std::string> argv{QUORVEL_BINARY, "--data-dir", m_dataDir.toStdString()};
    argv.insert(argv.end(), args.begin(), args.end());
    const std::string errPath = m_stderrPath.toStdString();
    m_pid = fork();
    ASSERT_GE(m_pid, 0);
    if (m_pid == 0) {
        const int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 2);
            dup2(fd, 1);
        }
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        if (fileSizeLimit >= 0) {
            // As a shell's ulimit leaves it: the signal at its default, so only the
            // program's own handling of it stands between a big write and its end.
            signal(SIGXFSZ, SIG_DFL);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = rlim_t(fileSizeLimit);
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        for (const std::string &e : extraEnv) {
            const auto eq = e.find('=');
            if (eq != std::string::npos)
                setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
        std::vector<char *> cargv;
        for (auto &a : argv)
            cargv.push_back(const_cast<char *>(a.c_str()));
        cargv.push_back(nullptr);
        execv(cargv[0], cargv.data());
        _exit(127);
    }
    // The window is up once the program's own window is mapped over the whole screen
    // (under a window manager it may be placed elsewhere first).
    bool mapped = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        sleepMs(50);
        mapped = overlayWindow() != 0;
        ASSERT_TRUE(running()) << "the program ended early: " << stderrText().toStdString();
    }
    ASSERT_TRUE(mapped) << "no full-screen window appeared";
    settle(400);
}

namespace {
// Every window of the program, found through the process id Qt puts on its top-level
// windows (under a window manager they sit inside its frames).
void windowsOf(Display *dpy, Window w, long pid, std::vector<Window> &out)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const Atom pidAtom = XInternAtom(dpy, "_NET_WM_PID", False);
    if (XGetWindowProperty(dpy, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32 && long(*reinterpret_cast<unsigned long *>(data)) == pid)
        out.push_back(w);
    if (data)
        XFree(data);
    Window rootRet, parent, *kids = nullptr;
    unsigned n = 0;
    if (XQueryTree(dpy, w, &rootRet, &parent, &kids, &n)) {
        for (unsigned k = 0; k < n; ++k)
            windowsOf(dpy, kids[k], pid, out);
        if (kids)
            XFree(kids);
    }
}
} // namespace

unsigned long E2E::overlayWindow() const
{
    if (m_pid <= 0)
        return 0;
    std::vector<Window> mine;
    windowsOf(m_dpy, DefaultRootWindow(m_dpy), m_pid, mine);
    for (Window w : mine) {
        XWindowAttributes a;
        int x = 0, y = 0;
        Window child = 0;
        const QRect want = m_expectWindow.isNull() ? QRect(0, 0, m_width, m_height) : m_expectWindow;
        if (XGetWindowAttributes(m_dpy, w, &a) && a.map_state == IsViewable &&
            XTranslateCoordinates(m_dpy, w, DefaultRootWindow(m_dpy), 0, 0, &x, &y, &child) &&
            QRect(x, y, a.width, a.height).contains(want))
            return w;
    }
    return 0;
}

bool E2E::running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        // The child is reaped here and its status dropped, so a later waitExit returns -1. Call
        // waitExit first when the status matters.
        m_pid = -1;
        return false;
    }
    return true;
}

int E2E::waitExit(int timeoutMs)
{
    if (m_pid <= 0)
        return -1;
    // A time-out of 0 still checks once. After a time-out m_pid is kept, so the wait can be
    // repeated.
    for (int waited = 0; waited <= timeoutMs; waited += 20) {
        int status = 0;
        const pid_t r = waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // Death by a signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        sleepMs(20);
    }
    return -1;
}

QString E2E::stderrText() const
{
    QFile f(m_stderrPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void E2E::moveTo(int x, int y)
{
    XTestFakeMotionEvent(m_dpy, -1, x, y, 0);
    XSync(m_dpy, False);
}

void E2E::press(int button)
{
    XTestFakeButtonEvent(m_dpy, button, True, 0);
    XSync(m_dpy, False);
}

void E2E::release(int button)
{
    XTestFakeButtonEvent(m_dpy, button, False, 0);
    XSync(m_dpy, False);
}

void E2E::click(int x, int y, int button)
{
    moveTo(x, y);
    sleepMs(30);
    press(button);
    sleepMs(30);
    release(button);
    settle(150);
}

void E2E::drag(int x1, int y1, int x2, int y2, int steps)
{
    moveTo(x1, y1);
    sleepMs(40);
    press(1);
    sleepMs(40);
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end point: from 0 to
        // 105 in 10 steps goes 10, 21, 31 and so on to 105.
        moveTo(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
        sleepMs(15);
    }
    sleepMs(40);
    release(1);
    settle(200);
}

void E2E::key(const char *keysym, const std::vector<const char *> &modifiers)
{
    std::vector<KeyCode> mods;
    for (const char *m : modifiers)
        mods.push_back(XKeysymToKeycode(m_dpy, XStringToKeysym(m)));
    // A keycode names a key, not a shifted character, so a capital letter needs "Shift_L" among
    // the modifiers.
    const KeyCode code = XKeysymToKeycode(m_dpy, XStringToKeysym(keysym));
    for (KeyCode m : mods)
        XTestFakeKeyEvent(m_dpy, m, True, 0);
    XTestFakeKeyEvent(m_dpy, code, True, 0);
    XTestFakeKeyEvent(m_dpy, code, False, 0);
    // Modifiers are released in reverse order, as nested key holds.
    for (auto it = mods.rbegin(); it != mods.rend(); ++it)
        XTestFakeKeyEvent(m_dpy, *it, False, 0);
    XSync(m_dpy, False);
    sleepMs(60);
}

void E2E::typeText(const char *ascii)
{
    for (const char *p = ascii; *p; ++p) {
        // Letters and digits are their own keysym names; punctuation has a word for a name and
        // needs a case below.
        const char s[2] = {*p, 0};
        switch (*p) {
        case ' ':
            key("space");
            break;
        case '/':
            key("slash");
            break;
        case '.':
            key("period");
            break;
        case '-':
            key("minus");
            break;
        default:
            key(s);
        }
    }
}

bool E2E::waitFor(const std::function<bool(const QImage &)> &pred, int timeoutMs)
{
    for (int waited = 0;; waited += 50) {
        // Looks before checking the time, so even a time-out of 0 gets one look and the last sleep
        // is followed by another. Time spent grabbing the screen is not counted.
        if (pred(screen()))
            return true;
        if (waited >= timeoutMs)
            return false;
        sleepMs(50);
    }
}

void E2E::settle(int ms)
{
    XSync(m_dpy, False);
    sleepMs(ms);
    waitUntilIdle();
}

void E2E::waitUntilIdle(int timeoutMs)
{
    // Idle is a look of 30 ms in which neither the program nor the X server got any
    // CPU time and none of their threads waited for a core: what was sent has been
    // handled and drawn. A busy machine makes that later, never wrong; a program that
    // never rests (an animation) is given up on after the time-out.
    const long pids[] = {long(m_pid), serverPid(m_dpy)};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    qint64 before = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        qint64 ns = 0;
        bool runnable = false;
        for (long pid : pids)
            if (pid > 0)
                cpuOf(pid, ns, runnable);
        if (ns == before && !runnable)
            break;
        before = runnable ? -1 : ns;
        sleepMs(30);
    }
    XSync(m_dpy, False);
}

void E2E::openMenuPath(int x, int y, const std::vector<int> &path)
{
    click(x, y, 3);
    settle(300);
    for (std::size_t level = 0; level < path.size(); ++level) {
        // A freshly opened menu has no active item, so the first Down selects the
        // first item; a submenu opened with Right starts on its first item.
        const int presses = level == 0 ? path[level] + 1 : path[level];
        for (int i = 0; i < presses; ++i)
            key("Down");
        // Right is pressed only between levels, so the last item stays highlighted for the caller.
        // The path {2, 1} strikes Down three times, Right, then Down once.
        if (level + 1 < path.size()) {
            key("Right");
            settle(200);
        }
    }
}

QImage E2E::saveThroughDialog(int x, int y, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    // An old file would satisfy the wait below before anything was saved.
    QFile::remove(target);
    chooseFromMenu(x, y, std::vector<const char *>{"保存"});
    settle(800);
    typeText(target.toLocal8Bit().constData());
    key("Return");
    if (!waitFor([&](const QImage &) { return QFileInfo::exists(target); }, 5000))
        return {};
    // The file can exist before it is fully written, so loading waits a little longer.
    settle(500);
    return QImage(target);
}

void E2E::chooseFromMenu(int x, int y, const std::vector<int> &path)
{
    openMenuPath(x, y, path);
    key("Return");
    settle(300);
}

std::vector<int> E2E::menuPath(const std::vector<const char *> &captions)
{
    // Down skips separators, so an item's place is the count of real items before it
    // in its own menu.
    std::vector<int> path;
    // The rows from `from` up to `to` are the part of the table searched at this level, at first
    // all of it.
    std::size_t from = 0, to = kMenuTableSize;
    for (std::size_t level = 0; level < captions.size(); ++level) {
        int place = 0;
        std::size_t found = to;
        for (std::size_t i = from; i < to; ++i) {
            const MenuEntry &e = kMenuTable[i];
            // Rows of deeper submenus lie between the items of this level and must not count
            // towards the place.
            if (e.depth != int(level))
                continue;
            if (std::strcmp(e.caption, captions[level]) == 0) {
                found = i;
                break;
            }
            if (std::strcmp(e.caption, "-") != 0)
                ++place;
        }
        if (found == to) {
            ADD_FAILURE() << "no menu item " << captions[level];
            // The empty path makes the callers open the menu without moving in it; the test is
            // already marked as failed.
            return {};
        }
        path.push_back(place);
        // The item's submenu: the rows right after it one level deeper.
        from = found + 1;
        // Stops at the first row no deeper than this level. With rows A, separator, B and B's
        // children C and D, the captions B, D give {1, 1}. An item without children leaves an
        // empty range, so a further caption is reported as not found.
        to = from;
        while (to < kMenuTableSize && kMenuTable[to].depth > int(level))
            ++to;
    }
    return path;
}

void E2E::chooseFromMenu(int x, int y, const std::vector<const char *> &captions)
{
    chooseFromMenu(x, y, menuPath(captions));
}

void E2E::openMenuPath(int x, int y, const std::vector<const char *> &captions)
{
    openMenuPath(x, y, menuPath(captions));
}
