// The start-up picture: the plain window that shows the snapshot before the toolkit is
// up, and its hand-over to the overlay's window (no flicker, no lost stroke).
#include "E2E.h"

#include <QImage>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kBlue = 0x0000ff;

// A window that is no window of a program with a process id: the plain first window
// carries none (the toolkit puts one on each of its own).
bool hasPid(Display *dpy, Window w)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    const bool has = XGetWindowProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                                        &type, &format, &count, &after, &data) == Success &&
                     data && count == 1;
    if (data)
        XFree(data);
    return has;
}

QImage windowPicture(Display *dpy, Window w, int width, int height)
{
    XImage *xi = XGetImage(dpy, w, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
    if (!xi)
        return {};
    QImage copy = QImage(reinterpret_cast<const uchar *>(xi->data), width, height, xi->bytes_per_line,
                         QImage::Format_RGB32)
                      .copy();
    XDestroyImage(xi);
    return copy;
}

// The screen's pixels without the unused top byte, for comparing pictures read back.
QImage opaque(QImage img)
{
    for (int y = 0; y < img.height(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] |= 0xff000000u;
    }
    return img;
}

class FirstPicture : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A connection of the test's own that sees every top-level window come and go.
        m_watch = XOpenDisplay(nullptr);
        ASSERT_NE(m_watch, nullptr);
        XSelectInput(m_watch, DefaultRootWindow(m_watch), SubstructureNotifyMask);
        XSync(m_watch, False);
    }
    void TearDown() override
    {
        if (m_watch)
            XCloseDisplay(m_watch);
        E2E::TearDown();
    }

    // Starts the program without waiting for anything.
    void launch()
    {
        const std::string err = m_stderrPath.toStdString();
        const std::string data = m_dataDir.toStdString();
        m_pid = fork();
        ASSERT_GE(m_pid, 0);
        if (m_pid == 0) {
            const int fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd >= 0) {
                dup2(fd, 1);
                dup2(fd, 2);
            }
            setenv("QT_QPA_PLATFORM", "xcb", 1);
            execl(QUORVEL_BINARY, QUORVEL_BINARY, "--data-dir", data.c_str(), static_cast<char *>(nullptr));
            _exit(127);
        }
    }

    // Waits for the next map or destruction among the top-level windows; false on a
    // time-out.
    bool nextWindowEvent(XEvent &ev, Clock::time_point deadline)
    {
        while (Clock::now() < deadline) {
            while (XPending(m_watch)) {
                XNextEvent(m_watch, &ev);
                if (ev.type == MapNotify || ev.type == DestroyNotify)
                    return true;
            }
            if (!running())
                return false;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // Waits for the plain window: the first full-screen window mapped that carries no
    // process id and bypasses the window manager.
    Window waitForPlainWindow(Clock::time_point deadline)
    {
        XEvent ev;
        while (nextWindowEvent(ev, deadline)) {
            if (ev.type != MapNotify || !ev.xmap.override_redirect)
                continue;
            XWindowAttributes a;
            if (XGetWindowAttributes(m_watch, ev.xmap.window, &a) && a.width == width() && a.height == height() &&
                !hasPid(m_watch, ev.xmap.window))
                return ev.xmap.window;
        }
        return 0;
    }

    Display *m_watch = nullptr;
};

// Every screenshot taken every 5 ms from the launch until the hand-over is over (and
// for at least 300 ms) shows the desktop's picture: before any window, with the plain
// window, and with the overlay's window over it. The plain window's picture and the
// overlay window's first one are the same.
TEST_F(FirstPicture, TheHandOverShowsOneUnchangingPicture)
{
    const QImage desktop = opaque(m_desktop);
    std::atomic<bool> stop{false};
    std::atomic<int> shots{0}, differing{0};
    std::atomic<long> firstDifferenceMs{-1};
    const auto launched = Clock::now();
    std::thread sampler([&] {
        Display *dpy = XOpenDisplay(nullptr);
        if (!dpy)
            return;
        auto next = Clock::now();
        while (!stop) {
            XImage *xi = XGetImage(dpy, DefaultRootWindow(dpy), 0, 0, unsigned(width()), unsigned(height()),
                                   AllPlanes, ZPixmap);
            if (xi) {
                const QImage shot = opaque(QImage(reinterpret_cast<const uchar *>(xi->data), width(), height(),
                                                  xi->bytes_per_line, QImage::Format_RGB32));
                ++shots;
                if (shot != desktop && differing++ == 0)
                    firstDifferenceMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 Clock::now() - launched)
                                                 .count());
                XDestroyImage(xi);
            }
            next += std::chrono::milliseconds(5);
            std::this_thread::sleep_until(next);
        }
        XCloseDisplay(dpy);
    });
    struct Join {
        std::atomic<bool> &stop;
        std::thread &t;
        ~Join()
        {
            stop = true;
            t.join();
        }
    } join{stop, sampler};

    launch();
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    const Window plain = waitForPlainWindow(deadline);
    ASSERT_NE(plain, 0u) << "no plain first window appeared: " << stderrText().toStdString();
    const QImage first = opaque(windowPicture(m_watch, plain, width(), height()));
    // The overlay's window maps over it and the plain one goes away beneath it.
    bool destroyed = false;
    XEvent ev;
    while (!destroyed && nextWindowEvent(ev, deadline))
        destroyed = ev.type == DestroyNotify && ev.xdestroywindow.window == plain;
    ASSERT_TRUE(destroyed) << "the plain window was never handed over";
    const Window overlay = overlayWindow();
    ASSERT_NE(overlay, 0u) << "the plain window went away before the overlay's window was up";
    const QImage second = opaque(windowPicture(m_watch, overlay, width(), height()));
    // Sampling goes on for the rest of the 300 ms, a little past the hand-over, and
    // until there are enough screenshots (a loaded machine takes them slower).
    const auto sampledTo =
        std::max(launched + std::chrono::milliseconds(300), Clock::now() + std::chrono::milliseconds(50));
    while ((Clock::now() < sampledTo || shots < 10) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    stop = true;

    EXPECT_EQ(first, desktop) << "the plain window does not show the desktop's picture";
    EXPECT_EQ(second, first) << "the overlay's window shows another picture than the plain one";
    EXPECT_GE(shots.load(), 10);
    EXPECT_EQ(differing.load(), 0) << differing.load() << " of " << shots.load()
                                   << " screenshots differ from the desktop, the first at "
                                   << firstDifferenceMs.load() << " ms";
}

// A stroke pressed on the plain window, before the overlay's window exists, is drawn
// once the overlay has taken over: the press, the drag and the release all reach it.
TEST_F(FirstPicture, AStrokeBegunOnThePlainWindowLands)
{
    launch();
    const Window plain = waitForPlainWindow(Clock::now() + std::chrono::seconds(30));
    ASSERT_NE(plain, 0u) << "no plain first window appeared: " << stderrText().toStdString();
    const bool beforeOverlay = overlayWindow() == 0;
    const int y = height() / 2;
    XTestFakeMotionEvent(m_dpy, -1, 100, y, CurrentTime);
    XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
    for (int x = 100; x <= 400; x += 10)
        XTestFakeMotionEvent(m_dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
    XSync(m_dpy, False);
    // Without an overlay window at the press the stroke went through the hand-over;
    // on a machine too slow for that the stroke is still checked, the plain way.
    if (!beforeOverlay)
        std::fprintf(stderr, "note: the overlay's window was up before the press\n");
    const bool drawn = waitFor(
        [&](const QImage &s) {
            for (int x = 120; x < 390; x += 30)
                if (countNear(s, QRect(x - 1, y - 3, 3, 7), kBlue) == 0)
                    return false;
            return true;
        },
        15000);
    EXPECT_TRUE(drawn) << "the stroke begun on the plain window was not drawn";
    // Later strokes go straight to the overlay.
    drag(100, y + 100, 400, y + 100);
    EXPECT_TRUE(waitFor([&](const QImage &s) { return countNear(s, QRect(248, y + 97, 5, 7), kBlue) > 0; }));
}

} // namespace
