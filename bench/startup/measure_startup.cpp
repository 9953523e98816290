// Times how long programs take from launch to their first paint on the current X
// display, and how much memory they have touched by then.
//
//   measure_startup [--runs N] [--warmup N] [--desktop] [--verbose] [--timeout S]
//                   [--label TEXT] [--smaps DIR] NAME=COMMAND [NAME=COMMAND ...]
//
// COMMAND is split at spaces. Each program is started with fork/exec (QT_QPA_PLATFORM
// set to xcb), its runs interleaved with the other programs' so that they see the same
// machine load. One run:
//   - the clock starts just before fork;
//   - a CreateNotify on the root (SubstructureNotify) names each new top-level window;
//     the tool selects Expose on it and creates a Damage object on it
//     (XDamageReportRawRectangles) straight away, before the program can draw;
//   - the first such window that is mapped (MapNotify on the root) and whose _NET_WM_PID
//     is the child's, if it has one, is the program's window;
//   - the first paint is the first damage to that window after the server's map
//     exposure has been handed out, i.e. after the Expose event with count 0 that follows
//     the MapNotify. While mapping, the server fills the window with its background
//     (nothing at all for background None) and only then sends Expose, all inside the
//     one MapWindow request; any drawing of the program's own is a later request, so it
//     is reported after that Expose. When the map happened before the server had our
//     Expose selection (the MapNotify's serial is older than the selection request), no
//     Expose is seen by us, but then the Damage object did not exist either when the
//     background was filled. The server does report the visible area of an already
//     mapped window as damaged when the Damage object is made, though; those events
//     carry the serial of our XDamageCreate (a round trip follows it at once, so no
//     other client's drawing falls between), and they are skipped as well. A program
//     that maps and draws at once, before the tool can watch its window (a plain Xlib
//     window that puts its picture in the same flush), is timed by the damage that
//     the root window reports after the map (the root's damage covers drawing into
//     any window);
//   - when that first window carries no _NET_WM_PID (a plain window of the program's
//     own, put up before its toolkit), the first paint of the toolkit's window (one
//     with the child's process id) is timed as well, with the memory then;
//   - the program's peak resident memory (VmHWM in /proc/PID/status) is read at that
//     moment;
//   - then three pen strokes are drawn over the window with XTest, and once the window
//     has taken no damage for 200 ms the peak is read again: the memory after the first
//     strokes, when the overlay keeps the snapshot and a canvas of its own (each run's
//     line gives the resident size then as well: a peak above it passed earlier);
//   - then the program is sent SIGTERM (SIGKILL after 3 s).
// It prints each run, a STARTUP line per program with medians, and RATIO lines of the
// first program to each other one: to a program named "floor" the start-up only, to
// any other the start-up and the memory; the memory after the strokes is given
// against the other program's memory at its first paint plus one screen-sized frame
// (4 bytes a pixel) and 1 MB. --label is added to every RATIO line's label.
//
// --desktop first puts a picture on the root window so that there is a desktop to grab.
// --smaps DIR keeps the child's /proc/PID/smaps and status at each of the three moments
// (NAME-RUN-first, -window, -strokes), to see which mappings the memory grew in
// (bench/startup/smaps_diff.py compares two of them).
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

bool g_verbose = false;
std::string g_smapsDir; // --smaps: where each moment's /proc/PID/smaps and status go
int g_run = 0;
double g_residentMb = 0; // VmRSS next to the peak after the strokes: a peak above it was a passing one

// Keeps the child's memory map and status at one moment, for finding what grew.
void keepSmaps(pid_t pid, const std::string &name, const char *moment)
{
    if (g_smapsDir.empty())
        return;
    for (const char *file : {"smaps", "status"}) {
        char from[64];
        std::snprintf(from, sizeof from, "/proc/%d/%s", int(pid), file);
        const std::string to = g_smapsDir + "/" + name + "-" + std::to_string(g_run) + "-" + moment + "." + file;
        FILE *in = std::fopen(from, "r");
        FILE *out = in ? std::fopen(to.c_str(), "w") : nullptr;
        char buf[65536];
        for (size_t n; out && (n = std::fread(buf, 1, sizeof buf, in)) > 0;)
            std::fwrite(buf, 1, n, out);
        if (out)
            std::fclose(out);
        if (in)
            std::fclose(in);
    }
}

double nowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int ignoreXErrors(Display *, XErrorEvent *)
{
    return 0; // windows of a finished run may vanish while we still name them
}

struct Program {
    std::string name;
    std::vector<std::string> argv;
    std::vector<double> firstPaintMs;
    std::vector<double> peakMb;
    std::vector<double> afterStrokesMb;
    std::vector<double> windowPaintMs;
    std::vector<double> windowMb;
};

struct Tracked {
    Damage damage = 0;
    unsigned long selectSerial = 0;
    unsigned long damageSerial = 0;
};

long readStatusKb(pid_t pid, const char *field)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", int(pid));
    FILE *f = std::fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    const size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            kb = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    std::fclose(f);
    return kb;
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

void stopChild(pid_t pid)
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

void drain(Display *dpy)
{
    XSync(dpy, False);
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
    }
}

// Three short pen strokes across the middle of the screen, then a wait until the window
// has taken no damage for 200 ms (at most 3 s).
void drawStrokes(Display *dpy, int damageBase, Window target)
{
    const int scr = DefaultScreen(dpy);
    const int w = DisplayWidth(dpy, scr), h = DisplayHeight(dpy, scr);
    for (int stroke = 0; stroke < 3; ++stroke) {
        const int y = h / 3 + stroke * h / 8;
        XTestFakeMotionEvent(dpy, scr, w / 4, y, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
        for (int i = 1; i <= 20; ++i)
            XTestFakeMotionEvent(dpy, scr, w / 4 + i * w / 40, y + (i % 4) * 6, CurrentTime);
        XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
        XSync(dpy, False);
    }
    const double start = nowMs();
    double lastDamage = start;
    const int fd = ConnectionNumber(dpy);
    while (nowMs() - lastDamage < 200 && nowMs() - start < 3000) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            // The root's damage covers drawing into any window: after a hand-over the
            // strokes land in another window of the program's.
            if (ev.type == damageBase + XDamageNotify &&
                (reinterpret_cast<const XDamageNotifyEvent *>(&ev)->drawable == target ||
                 reinterpret_cast<const XDamageNotifyEvent *>(&ev)->drawable == DefaultRootWindow(dpy)))
                lastDamage = nowMs();
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 20);
    }
}

// One launch; returns false when the program exited or timed out before painting.
bool runOnce(Display *dpy, int damageBase, Program &prog, double timeoutMs, double &firstPaintMs, double &peakMb,
             double &afterStrokesMb, double &windowPaintMs, double &windowMb)
{
    const Window root = DefaultRootWindow(dpy);
    drain(dpy);

    std::vector<char *> args;
    for (std::string &a : prog.argv)
        args.push_back(a.data());
    args.push_back(nullptr);

    const double t0 = nowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return false;
    }
    if (pid == 0) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, STDOUT_FILENO);
            if (!g_verbose)
                dup2(null, STDERR_FILENO);
        }
        execvp(args[0], args.data());
        _exit(127);
    }

    std::map<Window, Tracked> windows;
    Window target = 0;
    bool waitExpose = false; // the map exposure of the target is still to come
    bool mapMissed = false;  // the target was mapped before it could be watched
    bool targetHasPid = false;
    bool painted = false;
    const int fd = ConnectionNumber(dpy);
    while (!painted) {
        while (!painted && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            const double t = nowMs() - t0;
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
                const Window w = ev.xcreatewindow.window;
                Tracked tr;
                tr.selectSerial = NextRequest(dpy);
                XSelectInput(dpy, w, ExposureMask | StructureNotifyMask);
                tr.damageSerial = NextRequest(dpy);
                tr.damage = XDamageCreate(dpy, w, XDamageReportRawRectangles);
                XSync(dpy, False); // events stay queued
                windows[w] = tr;
                if (g_verbose)
                    std::fprintf(stderr, "  %8.2f ms create 0x%lx %dx%d\n", t, w, ev.xcreatewindow.width,
                                 ev.xcreatewindow.height);
            } else if (ev.type == MapNotify && ev.xmap.event == root && !target) {
                const Window w = ev.xmap.window;
                auto it = windows.find(w);
                if (it == windows.end())
                    continue;
                const long owner = windowPid(dpy, w);
                if (owner >= 0 && owner != pid)
                    continue;
                target = w;
                targetHasPid = owner == pid;
                waitExpose = ev.xmap.serial >= it->second.selectSerial;
                mapMissed = !waitExpose;
                if (g_verbose)
                    std::fprintf(stderr, "  %8.2f ms map 0x%lx (expose %s)\n", t, w,
                                 waitExpose ? "expected" : "missed: selected after the map");
            } else if (ev.type == Expose && ev.xexpose.window == target) {
                if (g_verbose)
                    std::fprintf(stderr, "  %8.2f ms expose %d,%d %dx%d count %d\n", t, ev.xexpose.x, ev.xexpose.y,
                                 ev.xexpose.width, ev.xexpose.height, ev.xexpose.count);
                if (ev.xexpose.count == 0)
                    waitExpose = false;
            } else if (ev.type == damageBase + XDamageNotify &&
                       reinterpret_cast<const XDamageNotifyEvent *>(&ev)->drawable == root) {
                const auto *d = reinterpret_cast<const XDamageNotifyEvent *>(&ev);
                const bool counts = mapMissed;
                if (g_verbose)
                    std::fprintf(stderr, "  %8.2f ms root damage %d,%d %dx%d%s\n", t, d->area.x, d->area.y,
                                 d->area.width, d->area.height, counts ? "  <- first paint (map missed)" : "");
                if (counts) {
                    firstPaintMs = t;
                    peakMb = readStatusKb(pid, "VmHWM") / 1024.0;
                    keepSmaps(pid, prog.name, "first");
                    painted = true;
                }
            } else if (ev.type == damageBase + XDamageNotify) {
                const auto *d = reinterpret_cast<const XDamageNotifyEvent *>(&ev);
                const auto it = windows.find(d->drawable);
                const bool creation = it != windows.end() && d->serial <= it->second.damageSerial;
                const bool counts = target && d->drawable == target && !waitExpose && !creation;
                if (g_verbose)
                    std::fprintf(stderr, "  %8.2f ms damage 0x%lx %d,%d %dx%d%s\n", t, d->drawable, d->area.x,
                                 d->area.y, d->area.width, d->area.height,
                                 counts ? "  <- first paint" : creation ? "  (made with the Damage object)" : "  (ignored)");
                if (counts) {
                    firstPaintMs = t;
                    peakMb = readStatusKb(pid, "VmHWM") / 1024.0;
                    keepSmaps(pid, prog.name, "first");
                    painted = true;
                }
            }
        }
        if (painted)
            break;
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "measure_startup: %s exited before its first paint\n", prog.name.c_str());
            return false;
        }
        const double left = timeoutMs - (nowMs() - t0);
        if (left <= 0) {
            std::fprintf(stderr, "measure_startup: %s did not paint within %.0f ms\n", prog.name.c_str(), timeoutMs);
            stopChild(pid);
            return false;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, int(std::min(left, 50.0)) + 1);
    }
    // A first picture put up by a plain window of the program's own (no process id on
    // it: no toolkit made it) is followed by the toolkit's window: its first paint is
    // timed too, as the first damage to a window of the child's after its map.
    windowPaintMs = firstPaintMs;
    windowMb = peakMb;
    if (!targetHasPid) {
        Window toolkit = 0;
        bool seen = false;
        while (!seen && nowMs() - t0 < timeoutMs && waitpid(pid, nullptr, WNOHANG) != pid) {
            while (!seen && XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
                    Tracked tr;
                    XSelectInput(dpy, ev.xcreatewindow.window, StructureNotifyMask);
                    tr.damageSerial = NextRequest(dpy);
                    tr.damage = XDamageCreate(dpy, ev.xcreatewindow.window, XDamageReportRawRectangles);
                    XSync(dpy, False);
                    windows[ev.xcreatewindow.window] = tr;
                } else if (ev.type == MapNotify && ev.xmap.event == root && !toolkit &&
                           windows.count(ev.xmap.window) && windowPid(dpy, ev.xmap.window) == pid) {
                    toolkit = ev.xmap.window;
                } else if (ev.type == damageBase + XDamageNotify && toolkit) {
                    const auto *d = reinterpret_cast<const XDamageNotifyEvent *>(&ev);
                    if (d->drawable == toolkit && d->serial > windows[toolkit].damageSerial) {
                        windowPaintMs = nowMs() - t0;
                        windowMb = readStatusKb(pid, "VmHWM") / 1024.0;
                        keepSmaps(pid, prog.name, "window");
                        seen = true;
                    }
                }
            }
            pollfd p{fd, POLLIN, 0};
            if (!seen)
                poll(&p, 1, 20);
        }
        if (g_verbose)
            std::fprintf(stderr, "  %8.2f ms the toolkit's window 0x%lx paints\n", windowPaintMs, toolkit);
    }
    drawStrokes(dpy, damageBase, target);
    afterStrokesMb = readStatusKb(pid, "VmHWM") / 1024.0;
    g_residentMb = readStatusKb(pid, "VmRSS") / 1024.0;
    keepSmaps(pid, prog.name, "strokes");
    stopChild(pid);
    for (auto &[w, tr] : windows)
        XDamageDestroy(dpy, tr.damage); // already gone with its window; errors are ignored
    drain(dpy);
    return true;
}

// A desktop-like picture on the root window: colour gradients with some sharp edges.
void paintDesktop(Display *dpy)
{
    const int scr = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, scr);
    const int w = DisplayWidth(dpy, scr), h = DisplayHeight(dpy, scr);
    const int depth = DefaultDepth(dpy, scr);
    XImage *img = XCreateImage(dpy, DefaultVisual(dpy, scr), depth, ZPixmap, 0, nullptr, w, h, 32, 0);
    if (!img || img->bits_per_pixel != 32) {
        if (img)
            XDestroyImage(img);
        return;
    }
    img->data = static_cast<char *>(std::malloc(size_t(img->bytes_per_line) * h));
    for (int y = 0; y < h; ++y) {
        auto *row = reinterpret_cast<uint32_t *>(img->data + size_t(y) * img->bytes_per_line);
        for (int x = 0; x < w; ++x) {
            uint32_t r = 40 + 160 * x / w, g = 70 + 120 * y / h, b = 150 + ((x / 64 + y / 64) & 1) * 40;
            if ((y / 40) % 9 == 3 && x > w / 8 && x < w * 7 / 8)
                r = g = b = 245; // a band of "text"
            row[x] = (r << 16) | (g << 8) | b;
        }
    }
    const Pixmap pix = XCreatePixmap(dpy, root, w, h, depth);
    const GC gc = XCreateGC(dpy, pix, 0, nullptr);
    XPutImage(dpy, pix, gc, img, 0, 0, 0, 0, w, h);
    XSetWindowBackgroundPixmap(dpy, root, pix);
    XClearWindow(dpy, root);
    XFreeGC(dpy, gc);
    XFreePixmap(dpy, pix);
    XDestroyImage(img);
    XSync(dpy, False);
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void usage()
{
    std::fprintf(stderr, "usage: measure_startup [--runs N] [--warmup N] [--desktop] [--verbose] [--timeout S] "
                         "[--label TEXT] [--smaps DIR] NAME=COMMAND [NAME=COMMAND ...]\n");
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 7, warmup = 1;
    bool desktop = false;
    double timeoutMs = 30000;
    std::string label;
    std::vector<Program> programs;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--warmup" && i + 1 < argc)
            warmup = std::max(0, std::atoi(argv[++i]));
        else if (a == "--timeout" && i + 1 < argc)
            timeoutMs = std::atof(argv[++i]) * 1e3;
        else if (a == "--desktop")
            desktop = true;
        else if (a == "--smaps" && i + 1 < argc)
            g_smapsDir = argv[++i];
        else if (a == "--verbose")
            g_verbose = true;
        else if (a == "--label" && i + 1 < argc)
            label = std::string(", ") + argv[++i];
        else if (a.find('=') != std::string::npos && a[0] != '-') {
            Program p;
            p.name = a.substr(0, a.find('='));
            std::istringstream words(a.substr(a.find('=') + 1));
            for (std::string w; words >> w;)
                p.argv.push_back(w);
            if (p.argv.empty()) {
                usage();
                return 2;
            }
            programs.push_back(std::move(p));
        } else {
            usage();
            return 2;
        }
    }
    if (programs.empty()) {
        usage();
        return 2;
    }

    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        std::fprintf(stderr, "measure_startup: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(ignoreXErrors);
    int damageBase = 0, damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageBase, &damageError)) {
        std::fprintf(stderr, "measure_startup: the X server has no DAMAGE extension\n");
        return 1;
    }
    int major = 1, minor = 1;
    XDamageQueryVersion(dpy, &major, &minor);
    const int scr = DefaultScreen(dpy);
    const std::string size =
        std::to_string(DisplayWidth(dpy, scr)) + "x" + std::to_string(DisplayHeight(dpy, scr));
    if (desktop)
        paintDesktop(dpy);
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
    XSync(dpy, False);

    int failures = 0;
    for (int round = 0; round < warmup + runs; ++round) {
        for (Program &p : programs) {
            double ms = 0, mb = 0, strokesMb = 0, windowMs = 0, windowMb = 0;
            g_run = round - warmup + 1;
            if (!runOnce(dpy, damageBase, p, timeoutMs, ms, mb, strokesMb, windowMs, windowMb)) {
                ++failures;
                continue;
            }
            const bool counted = round >= warmup;
            std::printf("run %-10s %s %2d: first paint %8.1f ms, window paint %8.1f ms, peak memory %7.1f MB, after "
                        "strokes %7.1f MB (resident then %.1f MB)%s\n",
                        p.name.c_str(), size.c_str(), round - warmup + 1, ms, windowMs, mb, strokesMb, g_residentMb,
                        counted ? "" : "  (warm-up, not counted)");
            std::fflush(stdout);
            if (counted) {
                p.firstPaintMs.push_back(ms);
                p.peakMb.push_back(mb);
                p.afterStrokesMb.push_back(strokesMb);
                p.windowPaintMs.push_back(windowMs);
                p.windowMb.push_back(windowMb);
            }
        }
    }
    for (const Program &p : programs)
        std::printf("STARTUP %-10s %s first_paint_ms %.1f peak_mb %.1f after_strokes_mb %.1f window_paint_ms %.1f "
                    "window_mb %.1f runs %zu\n",
                    p.name.c_str(), size.c_str(), median(p.firstPaintMs), median(p.peakMb),
                    median(p.afterStrokesMb), median(p.windowPaintMs), median(p.windowMb), p.firstPaintMs.size());
    // The first program against each of the others: against a program named "floor"
    // only the start-up (target 2x), against any other the start-up (target 0.6x) and
    // the memory (at first paint 1.05x; after the strokes at most one frame and 1 MB
    // above the other's memory at its first paint).
    const Program &a = programs[0];
    const double frameMb = double(DisplayWidth(dpy, scr)) * DisplayHeight(dpy, scr) * 4 / (1024.0 * 1024.0);
    for (size_t i = 1; i < programs.size(); ++i) {
        const Program &b = programs[i];
        const double ta = median(a.firstPaintMs), tb = median(b.firstPaintMs);
        const std::string who = a.name + "/" + b.name + label;
        const bool floor = b.name == "floor";
        std::printf("RATIO %-44s %10.4f   (target <= %s; %.1f ms / %.1f ms)\n",
                    ("start-up to first paint " + size + " " + who).c_str(), tb > 0 ? ta / tb : 0.0,
                    floor ? "2" : "0.6", ta, tb);
        if (floor)
            continue;
        const double ma = median(a.peakMb), mb = median(b.peakMb);
        std::printf("RATIO %-44s %10.4f   (target <= 1.05; %.1f MB / %.1f MB)\n",
                    ("memory at first paint " + size + " " + who).c_str(), mb > 0 ? ma / mb : 0.0, ma, mb);
        const double wa = median(a.windowMb), wta = median(a.windowPaintMs);
        if (wta != ta) // the first paint was a plain window's: the toolkit's window too
            std::printf("RATIO %-44s %10.4f   (reported; %.1f ms / %.1f ms, memory then %.1f MB / %.1f MB)\n",
                        ("toolkit window's first paint " + size + " " + who).c_str(), tb > 0 ? wta / tb : 0.0, wta,
                        tb, wa, mb);
        const double sa = median(a.afterStrokesMb), limit = mb + frameMb + 1;
        std::printf("RATIO %-44s %10.4f   (target <= 1; %.1f MB / (%.1f MB + %.1f MB frame + 1 MB))\n",
                    ("memory after first strokes " + size + " " + a.name + "/(" + b.name + "+frame+1MB)" + label)
                        .c_str(),
                    limit > 0 ? sa / limit : 0.0, sa, mb, frameMb);
    }
    XCloseDisplay(dpy);
    return failures ? 1 : 0;
}
