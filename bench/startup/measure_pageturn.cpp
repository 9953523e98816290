// Times a page turn through the overlay on the current X display: from the page key to
// the overlay's first paint over the new slide.
//
//   measure_pageturn [--runs N] [--bare-ms MS] QUORVEL SLIDES
//
// SLIDES (the test slide show) is started first, then QUORVEL over it. One run: the
// clock starts as PageDown is struck through XTest; the overlay's window (the one whose
// _NET_WM_PID is QUORVEL's) is unmapped and mapped again, and the first damage to it
// after the server has handed out its map exposure (Expose with count 0) is the new
// snapshot on the screen. Runs alternate PageDown and PageUp.
// It prints each run and a TURN line with the median; with --bare-ms (the bare
// overlay's start-up to first paint, measured in the same benchmark run) a RATIO line
// of the turn to that start-up plus the overlay's settle wait of 100 ms.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <X11/keysym.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double kSettleMs = 100; // the overlay's wait for a still picture

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int ignoreXErrors(Display *, XErrorEvent *) { return 0; }

pid_t launch(const char *program)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execl(program, program, static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

long windowPid(Display *dpy, Window w)
{
    static const Atom netWmPid = XInternAtom(dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(dpy, w, netWmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data && count == 1 && format == 32)
        pid = long(*reinterpret_cast<unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// Waits for events until `done` says so or the time runs out; false on a time-out.
template <typename F>
bool waitEvents(Display *dpy, double timeoutMs, F done)
{
    const double start = nowMs();
    while (nowMs() - start < timeoutMs) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (done(ev))
                return true;
        }
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        poll(&p, 1, 5);
    }
    return false;
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 7;
    double bareMs = 0;
    std::vector<const char *> programs;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "--bare-ms") && i + 1 < argc)
            bareMs = std::atof(argv[++i]);
        else
            programs.push_back(argv[i]);
    }
    if (programs.size() != 2) {
        std::fprintf(stderr, "usage: measure_pageturn [--runs N] [--bare-ms MS] QUORVEL SLIDES\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "measure_pageturn: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);
    int damageBase = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageBase, &damageError)) {
        std::fprintf(stderr, "measure_pageturn: the X server has no DAMAGE extension\n");
        return 1;
    }
    const int scr = DefaultScreen(dpy);
    const Window root = DefaultRootWindow(dpy);
    const std::string size = std::to_string(DisplayWidth(dpy, scr)) + "x" + std::to_string(DisplayHeight(dpy, scr));
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    const pid_t slides = launch(programs[1]);
    waitEvents(dpy, 10000, [](const XEvent &ev) { return ev.type == MapNotify; });
    XTestFakeMotionEvent(dpy, scr, DisplayWidth(dpy, scr) - 5, DisplayHeight(dpy, scr) - 5, CurrentTime);
    usleep(300000);
    const pid_t overlay = launch(programs[0]);
    Window target = 0;
    if (!waitEvents(dpy, 15000, [&](const XEvent &ev) {
            if (ev.type != MapNotify || ev.xmap.event != root || windowPid(dpy, ev.xmap.window) != overlay)
                return false;
            target = ev.xmap.window;
            return true;
        })) {
        std::fprintf(stderr, "measure_pageturn: the overlay did not appear\n");
        stop(overlay);
        stop(slides);
        return 1;
    }
    XSelectInput(dpy, target, ExposureMask | StructureNotifyMask);
    const Damage damage = XDamageCreate(dpy, target, XDamageReportRawRectangles);
    XSync(dpy, False);
    usleep(800000); // the overlay's start-up work is done

    const KeyCode keys[] = {XKeysymToKeycode(dpy, XK_Next), XKeysymToKeycode(dpy, XK_Prior)};
    std::vector<double> turns;
    int failures = 0;
    for (int run = 0; run < runs + 1; ++run) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
        }
        const double t0 = nowMs();
        XTestFakeKeyEvent(dpy, keys[run % 2], True, CurrentTime);
        XTestFakeKeyEvent(dpy, keys[run % 2], False, CurrentTime);
        XSync(dpy, False);
        enum { Shown, Unmapped, Mapped, Exposed } state = Shown;
        double t = 0;
        const bool ok = waitEvents(dpy, 5000, [&](const XEvent &ev) {
            if (ev.type == UnmapNotify && ev.xunmap.window == target && state == Shown)
                state = Unmapped;
            else if (ev.type == MapNotify && ev.xmap.window == target && state == Unmapped)
                state = Mapped;
            else if (ev.type == Expose && ev.xexpose.window == target && state == Mapped && ev.xexpose.count == 0)
                state = Exposed;
            else if (ev.type == damageBase + XDamageNotify && state == Exposed &&
                     reinterpret_cast<const XDamageNotifyEvent *>(&ev)->drawable == target) {
                t = nowMs() - t0;
                return true;
            }
            return false;
        });
        if (!ok) {
            ++failures;
            std::fprintf(stderr, "measure_pageturn: run %d: no new snapshot on the screen\n", run);
            continue;
        }
        std::printf("run quorvel %s %2d: key to new snapshot %8.1f ms%s\n", size.c_str(), run, t,
                    run ? "" : "  (warm-up, not counted)");
        if (run)
            turns.push_back(t);
        usleep(300000);
    }
    XDamageDestroy(dpy, damage);
    stop(overlay);
    stop(slides);
    const double turn = median(turns);
    std::printf("TURN quorvel %s key_to_snapshot_ms %.1f runs %zu\n", size.c_str(), turn, turns.size());
    if (bareMs > 0)
        std::printf("RATIO %-44s %10.4f   (target <= 1; %.1f ms / (%.1f ms + %.0f ms settle))\n",
                    ("page turn " + size + " quorvel/(bare start-up+settle)").c_str(),
                    turn / (bareMs + kSettleMs), turn, bareMs, kSettleMs);
    XCloseDisplay(dpy);
    return failures ? 1 : 0;
}
