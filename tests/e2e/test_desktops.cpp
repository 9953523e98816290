// The overlay under real window managers with a panel, each on its own Xvfb server:
// it covers the whole screen above the panel, has no task-bar entry, has the keyboard
// after dialogs, and takes the screen back from a full-screen "slide show" that is
// activated or raises itself, also when it was started while that slide show had the
// keyboard.
#include "E2E.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iostream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Desktop {
    const char *name;
    const char *wm;    // the window manager's command line; empty for a bare X server
    const char *panel; // a panel that reserves space at the top or bottom; may be empty
};

// The tint2 configurations sit beside this file.
#define PANEL_RC(file) "tint2 -c " QUORVEL_SOURCE_DIR "/tests/e2e/desktops/" file
const Desktop kDesktops[] = {
    {"bare_server", "", ""},
    {"openbox", "openbox --sm-disable", PANEL_RC("tint2-top.rc")},
    {"xfwm4", "xfwm4 --compositor=off --sm-client-disable", "xfce4-panel --sm-client-disable"},
    {"xfwm4_compositor", "xfwm4 --compositor=on --sm-client-disable", "xfce4-panel --sm-client-disable"},
    {"metacity", "metacity", PANEL_RC("tint2-bottom.rc")},
    {"mutter", "mutter --x11", PANEL_RC("tint2-top.rc")},
    {"kwin", "kwin_x11", PANEL_RC("tint2-bottom.rc")},
};

void sleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Waits until `pred` holds, up to timeoutMs; returns the milliseconds it took, or -1.
long waitUntil(const std::function<bool()> &pred, int timeoutMs)
{
    const auto start = Clock::now();
    for (;;) {
        if (pred())
            return long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        if (Clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return -1;
        sleepMs(50);
    }
}

std::vector<unsigned long> longsProperty(Display *dpy, Window w, const char *name, Atom type)
{
    std::vector<unsigned long> out;
    Atom actual = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 4096, False, type, &actual, &format, &count,
                           &after, &data) == Success &&
        data && format == 32) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        out.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return out;
}

std::vector<std::string> atomNames(Display *dpy, Window w, const char *property)
{
    std::vector<std::string> out;
    for (unsigned long a : longsProperty(dpy, w, property, XA_ATOM)) {
        char *n = XGetAtomName(dpy, Atom(a));
        out.emplace_back(n ? n : "?");
        if (n)
            XFree(n);
    }
    return out;
}

bool contains(const std::vector<std::string> &v, const std::string &s)
{
    return std::find(v.begin(), v.end(), s) != v.end();
}

QRect rootRect(Display *dpy, Window w)
{
    XWindowAttributes a;
    int x = 0, y = 0;
    Window child = 0;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable ||
        !XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, a.width, a.height);
}

// Whether `w` is `top` or inside it.
bool within(Display *dpy, Window w, Window top)
{
    for (int depth = 0; w && depth < 16; ++depth) {
        if (w == top)
            return true;
        Window root = 0, parent = 0, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(dpy, w, &root, &parent, &kids, &n))
            return false;
        if (kids)
            XFree(kids);
        if (parent == root)
            return false;
        w = parent;
    }
    return false;
}

// A stand-in for a presentation program: a window of another client that asks for full
// screen before it is mapped, as slide shows do. Its connection is its own.
class SlideShow {
public:
    explicit SlideShow(int width, int height)
    {
        m_dpy = XOpenDisplay(nullptr);
        if (!m_dpy)
            return;
        const int s = DefaultScreen(m_dpy);
        m_win = XCreateSimpleWindow(m_dpy, RootWindow(m_dpy, s), 0, 0, unsigned(width), unsigned(height), 0, 0,
                                    0x803020);
        XStoreName(m_dpy, m_win, "slides");
        XClassHint cls{const_cast<char *>("slides"), const_cast<char *>("Slides")};
        XSetClassHint(m_dpy, m_win, &cls);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = NormalState;
        XSetWMHints(m_dpy, m_win, &hints);
        Atom fs = XInternAtom(m_dpy, "_NET_WM_STATE_FULLSCREEN", False);
        XChangeProperty(m_dpy, m_win, XInternAtom(m_dpy, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char *>(&fs), 1);
        XMapWindow(m_dpy, m_win);
        XSync(m_dpy, False);
    }
    ~SlideShow()
    {
        if (m_dpy)
            XCloseDisplay(m_dpy);
    }
    SlideShow(const SlideShow &) = delete;
    SlideShow &operator=(const SlideShow &) = delete;

    Window window() const { return m_win; }
    // What a slide show does when it comes to the front by itself.
    void raiseItself()
    {
        XRaiseWindow(m_dpy, m_win);
        XSync(m_dpy, False);
    }
    // Takes the keyboard on a server without a window manager.
    void focusDirectly()
    {
        XRaiseWindow(m_dpy, m_win);
        XSetInputFocus(m_dpy, m_win, RevertToParent, CurrentTime);
        XSync(m_dpy, False);
    }

private:
    Display *m_dpy = nullptr;
    Window m_win = 0;
};

class Desktops : public E2E, public ::testing::WithParamInterface<Desktop> {
protected:
    void SetUp() override
    {
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        const Desktop &d = GetParam();
        if (*d.wm) {
            const std::string wmBinary(d.wm, std::strcspn(d.wm, " "));
            if (std::system(("command -v " + wmBinary + " >/dev/null 2>&1").c_str()) != 0)
                GTEST_SKIP() << wmBinary << " is not installed (scripts/setup.sh installs it)";
        }
        if (const char *old = std::getenv("DISPLAY"))
            m_oldDisplay = old;
        startServer();
        ASSERT_FALSE(m_display.empty()) << "Xvfb did not start";
        setenv("DISPLAY", m_display.c_str(), 1);
        E2E::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        if (*d.wm)
            startSession(d);
    }

    void TearDown() override
    {
        E2E::TearDown();
        if (m_session > 0) {
            kill(-m_session, SIGTERM);
            waitOrKill(m_session);
        }
        if (m_server > 0) {
            kill(m_server, SIGTERM);
            waitOrKill(m_server);
        }
        // The session's helpers (settings daemons, accessibility bus) outlive its shell;
        // as their subreaper this process collects them, so none is left behind.
        for (int i = 0; i < 100; ++i) {
            const pid_t r = waitpid(-1, nullptr, WNOHANG);
            if (r < 0)
                break;
            if (r == 0)
                sleepMs(20);
        }
        if (m_oldDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", m_oldDisplay.c_str(), 1);
    }

    bool managed() const { return *GetParam().wm != 0; }

    Window focus() const
    {
        Window w = 0;
        int revert = 0;
        XGetInputFocus(m_dpy, &w, &revert);
        return w;
    }
    bool overlayHasKeyboard() const
    {
        const Window o = overlayWindow();
        return o && within(m_dpy, focus(), o);
    }
    // One of the program's other windows (a dialog) has the keyboard.
    bool dialogHasKeyboard() const
    {
        const Window f = focus();
        if (f <= PointerRoot || within(m_dpy, f, overlayWindow()))
            return false;
        for (Window w = f; w;) {
            const auto pid = longsProperty(m_dpy, w, "_NET_WM_PID", XA_CARDINAL);
            if (!pid.empty())
                return long(pid[0]) == m_pid;
            Window root = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (!XQueryTree(m_dpy, w, &root, &parent, &kids, &n))
                return false;
            if (kids)
                XFree(kids);
            w = parent == root ? 0 : parent;
        }
        return false;
    }
    // The overlay is stacked above `other`: by the window manager's stacking list, or
    // among the root window's children on a bare server.
    bool overlayAbove(Window other) const
    {
        const Window o = overlayWindow();
        std::vector<unsigned long> order;
        if (managed()) {
            order = longsProperty(m_dpy, DefaultRootWindow(m_dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        } else {
            Window root = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (XQueryTree(m_dpy, DefaultRootWindow(m_dpy), &root, &parent, &kids, &n)) {
                order.assign(kids, kids + n);
                XFree(kids);
            }
        }
        const auto io = std::find(order.begin(), order.end(), o);
        const auto ix = std::find(order.begin(), order.end(), other);
        return io != order.end() && ix != order.end() && io > ix;
    }
    // The panels' windows (docks) the window manager lists.
    std::vector<Window> panels() const
    {
        std::vector<Window> out;
        for (unsigned long w : longsProperty(m_dpy, DefaultRootWindow(m_dpy), "_NET_CLIENT_LIST", XA_WINDOW))
            if (contains(atomNames(m_dpy, Window(w), "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_DOCK"))
                out.push_back(Window(w));
        return out;
    }
    // Covers the screen, above the slide show and every panel, with the keyboard.
    bool onTopWithKeyboard(const SlideShow &slides) const
    {
        const Window o = overlayWindow();
        if (!o || rootRect(m_dpy, o) != QRect(0, 0, m_width, m_height) || !overlayHasKeyboard() ||
            !overlayAbove(slides.window()))
            return false;
        for (Window p : panels())
            if (!overlayAbove(p))
                return false;
        return true;
    }
    void activate(const SlideShow &slides)
    {
        const std::string cmd = "timeout 10 xdotool windowactivate " + std::to_string(slides.window()) +
                                " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // A window's id and the name of the top-level window it is in, for messages.
    std::string describe(Window w) const
    {
        std::string out = std::to_string(w);
        for (int depth = 0; w > PointerRoot && depth < 16; ++depth) {
            char *name = nullptr;
            if (XFetchName(m_dpy, w, &name) && name) {
                out += std::string(" \"") + name + "\"";
                XFree(name);
                break;
            }
            Window root = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (!XQueryTree(m_dpy, w, &root, &parent, &kids, &n))
                break;
            if (kids)
                XFree(kids);
            w = parent == root ? 0 : parent;
        }
        return out;
    }
    // The window manager's stacking list, bottom to top, with each window's states, and
    // who has the keyboard: what a failure message needs.
    std::string describeDesktop() const
    {
        std::string out = "stacking (bottom first):";
        for (unsigned long w : longsProperty(m_dpy, DefaultRootWindow(m_dpy), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
            out += "\n  " + describe(Window(w));
            for (const std::string &st : atomNames(m_dpy, Window(w), "_NET_WM_STATE"))
                out += " " + st.substr(std::string("_NET_WM_STATE_").size());
        }
        const auto active = longsProperty(m_dpy, DefaultRootWindow(m_dpy), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        out += "\nactive: " + (active.empty() ? std::string("none") : describe(Window(active[0])));
        out += "\nkeyboard: " + describe(focus());
        return out;
    }
    bool slidesHaveKeyboard(const SlideShow &slides) const { return within(m_dpy, focus(), slides.window()); }

private:
    void startServer()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        m_server = fork();
        if (m_server == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            const std::string size = std::to_string(1280) + "x" + std::to_string(800) + "x24";
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp",
                   "-noreset", "+extension", "XTEST", "+extension", "Composite", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buf[32] = {};
        FILE *f = fdopen(fds[0], "r");
        if (f && std::fgets(buf, sizeof buf, f))
            m_display = ":" + std::string(buf, std::strcspn(buf, "\n"));
        if (f)
            std::fclose(f);
    }

    // The window manager and the panel in a session of their own, with a session bus
    // and a fresh home so every one starts with its default settings.
    void startSession(const Desktop &d)
    {
        m_home = QDir::tempPath().toStdString() + "/quorvel-desktop-" + std::to_string(getpid()) + "-" + d.name;
        QDir(QString::fromStdString(m_home)).removeRecursively();
        QDir().mkpath(QString::fromStdString(m_home + "/run"));
        chmod((m_home + "/run").c_str(), 0700);
        std::string script = std::string(d.wm) + " & ";
        if (*d.panel)
            script += std::string(d.panel) + " & ";
        script += "wait";
        const std::string log = m_home + "/session.log";
        m_session = fork();
        if (m_session == 0) {
            setsid();
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            setenv("HOME", m_home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (m_home + "/config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (m_home + "/cache").c_str(), 1);
            setenv("XDG_DATA_HOME", (m_home + "/data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (m_home + "/run").c_str(), 1);
            unsetenv("SESSION_MANAGER");
            execlp("dbus-run-session", "dbus-run-session", "--", "sh", "-c", script.c_str(),
                   static_cast<char *>(nullptr));
            _exit(127);
        }
        // Ready once the window manager announces itself and manages the panel.
        const long ms = waitUntil(
            [&] {
                const auto check = longsProperty(m_dpy, DefaultRootWindow(m_dpy), "_NET_SUPPORTING_WM_CHECK",
                                                 XA_WINDOW);
                return !check.empty() && check[0] && (!*d.panel || !panels().empty());
            },
            45000);
        ASSERT_GE(ms, 0) << d.name << " or its panel did not start; its output:\n" << sessionLog();
    }

    std::string sessionLog() const
    {
        QFile f(QString::fromStdString(m_home + "/session.log"));
        return f.open(QIODevice::ReadOnly) ? f.readAll().right(2000).toStdString() : std::string();
    }

    static void waitOrKill(pid_t pid)
    {
        for (int i = 0; i < 100; ++i) {
            if (waitpid(pid, nullptr, WNOHANG) == pid)
                return;
            sleepMs(20);
        }
        kill(pid < 0 ? pid : -pid, SIGKILL);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }

    std::string m_oldDisplay, m_display, m_home;
    pid_t m_server = -1, m_session = -1;
};

// Each dialog is opened from the menu and closed the way a teacher would.
struct DialogCase {
    const char *name;
    std::vector<int> menu; // positions in the menu, counted without separators
    std::function<void()> answer;
};

TEST_P(Desktops, CoversTheScreenKeepsTheKeyboardAndComesBackOverASlideShow)
{
    SlideShow slides(m_width, m_height);
    ASSERT_NE(slides.window(), 0u);
    if (managed())
        activate(slides);
    else
        slides.focusDirectly();
    ASSERT_GE(waitUntil([&] { return slidesHaveKeyboard(slides); }, 10000), 0)
        << "the slide show never had the keyboard";

    // Started by a shortcut in the middle of the slide show.
    start();
    const long startMs = waitUntil([&] { return onTopWithKeyboard(slides); }, 10000);
    const Window overlay = overlayWindow();
    EXPECT_GE(startMs, 0) << "started over the slide show: the overlay is at "
                          << rootRect(m_dpy, overlay).x() << "," << rootRect(m_dpy, overlay).y() << " "
                          << rootRect(m_dpy, overlay).width() << "x" << rootRect(m_dpy, overlay).height()
                          << ", the keyboard is " << (overlayHasKeyboard() ? "" : "not ") << "on it, it is "
                          << (overlayAbove(slides.window()) ? "" : "not ") << "above the slide show\n"
                          << describeDesktop();
    EXPECT_EQ(rootRect(m_dpy, overlay), QRect(0, 0, m_width, m_height));
    const auto states = atomNames(m_dpy, overlay, "_NET_WM_STATE");
    EXPECT_TRUE(contains(states, "_NET_WM_STATE_SKIP_TASKBAR"));
    EXPECT_TRUE(contains(states, "_NET_WM_STATE_SKIP_PAGER"));
    if (managed()) {
        EXPECT_TRUE(contains(states, "_NET_WM_STATE_FULLSCREEN"));
    }

    // typeText spells lower-case letters, digits and a few marks only.
    const QString saved = QStringLiteral("/tmp/quorvel-desktops-%1.bmp").arg(getpid());
    QFile::remove(saved);
    const DialogCase dialogs[] = {
        {"colour", {2}, [this] { key("Escape"); }},
        {"save", {8},
         [this, &saved] {
             typeText(saved.toLocal8Bit().constData());
             key("Return");
         }},
        {"message box", {9, 1}, [this] { key("Return"); }},
    };
    for (const DialogCase &d : dialogs) {
        SCOPED_TRACE(d.name);
        chooseFromMenu(640, 400, d.menu);
        ASSERT_GE(waitUntil([&] { return dialogHasKeyboard(); }, 10000), 0) << "the dialog did not get the keyboard";
        d.answer();
        EXPECT_GE(waitUntil([&] { return !dialogHasKeyboard() && overlayHasKeyboard(); }, 10000), 0)
            << "the keyboard did not come back to the overlay; it is on " << describe(focus());
    }
    EXPECT_TRUE(QFile::remove(saved)) << "nothing was saved";

    if (managed()) {
        // The slide show comes to the front while the overlay is up.
        const std::pair<const char *, std::function<void()>> covers[] = {
            {"activated", [&] { activate(slides); }},
            {"raised itself", [&] { slides.raiseItself(); }},
        };
        for (const auto &[how, cover] : covers) {
            SCOPED_TRACE(how);
            cover();
            const long ms = waitUntil([&] { return onTopWithKeyboard(slides); }, 15000);
            EXPECT_GE(ms, 0) << "the overlay did not come back on top with the keyboard\n" << describeDesktop();
            std::cout << "[ desktop  ] " << GetParam().name << ": slide show " << how << ", overlay back after " << ms
                      << " ms" << std::endl;
            RecordProperty(std::string("back_after_ms_") + (how[0] == 'a' ? "activated" : "raised"), int(ms));
        }
    }

    // Ctrl+X, without a click first.
    key("x", {"Control_L"});
    EXPECT_EQ(waitExit(5000), 0) << stderrText().toStdString();
}

void PrintTo(const Desktop &d, std::ostream *os)
{
    *os << d.name;
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, Desktops, ::testing::ValuesIn(kDesktops),
                         [](const ::testing::TestParamInfo<Desktop> &param) { return std::string(param.param.name); });

} // namespace
