// The X start-up grab, its plain first window and the shared-memory grab of the root,
// in plain C++ and Xlib: this file is part of the launcher too, which runs before the
// toolkit is loaded (nothing here may need Qt).
//
// The toolkit needs tens of milliseconds before its first window can show anything;
// the snapshot is in shared memory long before that. Putting it into a bare window at
// once shows the frozen desktop at about the earliest moment the machine allows. The
// overlay's window later maps above it with the same picture, so nothing on the screen
// changes when this one goes away beneath it.
#include "StartupGrab.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <string>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#ifdef QUORVEL_HAVE_XSHM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
#endif

namespace {

bool envEmpty(const char *name)
{
    const char *v = std::getenv(name);
    return !v || !*v;
}

} // namespace

bool waylandReachable(bool askedFor)
{
    std::string name = envEmpty("WAYLAND_DISPLAY") ? std::string() : std::getenv("WAYLAND_DISPLAY");
    if (name.empty()) {
        if (!askedFor)
            return false;
        name = "wayland-0";
    }
    std::string path = name;
    if (name[0] != '/') {
        if (envEmpty("XDG_RUNTIME_DIR"))
            return false;
        path = std::string(std::getenv("XDG_RUNTIME_DIR")) + '/' + name;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0;
    close(fd);
    return ok;
}

sigset_t terminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&set, s);
    return set;
}

void choosePlatform()
{
    // The Wayland compositor when there is one (only its portal sees the desktop;
    // XWayland's root window is empty), X otherwise. Qt falls back to X by itself when
    // its Wayland plugin is not installed.
    if (!envEmpty("QT_QPA_PLATFORM"))
        return;
    if (waylandReachable(false))
        setenv("QT_QPA_PLATFORM", envEmpty("DISPLAY") ? "wayland" : "wayland;xcb", 1);
    else
        setenv("QT_QPA_PLATFORM", "xcb", 1);
}

void releaseShmPicture(void *bits)
{
#ifdef QUORVEL_HAVE_XSHM
    shmdt(bits);
#else
    (void)bits;
#endif
}

#ifdef QUORVEL_HAVE_XSHM
namespace {

// Errors of the display a grab is running on are noted instead of ending the program;
// errors of any other display go to whatever handler was there before.
std::atomic<Display *> g_grabDisplay{nullptr};
std::atomic<int> g_grabError{0};
XErrorHandler g_previousHandler = nullptr;

// The start-up grab's own connection, and whether the server went away under it. Xlib
// would end the whole program from the grab thread when its connection breaks; that
// thread instead gives up its grab and lets the window thread end the program.
std::atomic<Display *> g_ownGrabDisplay{nullptr};
std::atomic<bool> g_grabDisplayLost{false};

void keepGrabThreadAlive(Display *, void *)
{
    g_grabDisplayLost = true;
}

int noteGrabError(Display *dpy, XErrorEvent *e)
{
    if (dpy == g_grabDisplay.load()) {
        g_grabError = e->error_code;
        return 0;
    }
    // The plain first window's requests: a failure there costs that window only.
    if (dpy == g_ownGrabDisplay.load())
        return 0;
    return g_previousHandler ? g_previousHandler(dpy, e) : 0;
}

// Sets the unused top byte of each pixel of rows [first, last) to 0xff. The server leaves
// it zero, but RGB32 wants it 0xff, or painting the picture onto a surface with alpha
// would make it transparent.
void makeOpaque(unsigned char *bits, int bytesPerLine, int width, int first, int last)
{
    for (int y = first; y < last; ++y) {
        auto *px = reinterpret_cast<std::uint32_t *>(bits + std::ptrdiff_t(y) * bytesPerLine);
        for (int x = 0; x < width; ++x)
            px[x] |= 0xff000000u;
    }
}

// Fixes the top byte of the bands of an image as the server delivers them, on a thread
// of its own, so that pass runs while the server is still copying the later bands.
class OpaqueBands {
public:
    OpaqueBands(unsigned char *bits, int bytesPerLine, int width)
        : m_bits(bits), m_bpl(bytesPerLine), m_width(width), m_thread([this] { run(); })
    {
    }
    ~OpaqueBands() { finish(); }
    OpaqueBands(const OpaqueBands &) = delete;
    OpaqueBands &operator=(const OpaqueBands &) = delete;
    // Rows [0, rows) are in place.
    void arrived(int rows)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_ready = rows;
        }
        m_wake.notify_one();
    }
    // Waits for the bands delivered so far; any further bands are left as they are.
    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_closed = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void run()
    {
        int done = 0;
        for (;;) {
            int ready;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_ready > done || m_closed; });
                ready = m_ready;
                if (ready <= done)
                    return;
            }
            makeOpaque(m_bits, m_bpl, m_width, done, ready);
            done = ready;
        }
    }

    unsigned char *m_bits;
    int m_bpl, m_width;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_ready = 0;
    bool m_closed = false;
    std::thread m_thread;
};

// The server writes the pixels straight into memory this process has mapped, and that
// memory becomes the picture, so it is neither sent through the socket nor copied. The
// segment is marked for removal as soon as the server has let go of it; it lives on
// only as the picture's pixels.
//
// The picture is asked for in horizontal bands rather than in one request: the server
// then answers other clients (this program's own start-up among them) between bands
// instead of being busy for the whole grab, and the bands that have arrived are made
// opaque while the server copies the next ones.
// With `keepAttached`, a successful grab leaves the segment attached to the server and
// describes it there, for putting the picture into a window; the caller detaches it and
// makes the picture opaque (makeOpaque). That grab is one request: the picture is then
// wanted on the screen before anything else the server could do for this program.
ShmPicture grabRoot(Display *dpy, bool whole, int ax, int ay, int aw, int ah, XShmSegmentInfo *keepAttached)
{
    if (!dpy || !XShmQueryExtension(dpy))
        return {};
    const int scr = DefaultScreen(dpy);
    if (whole) {
        ax = ay = 0;
        aw = DisplayWidth(dpy, scr);
        ah = DisplayHeight(dpy, scr);
    }
    if (aw <= 0 || ah <= 0)
        return {};
    Visual *visual = DefaultVisual(dpy, scr);
    const int depth = DefaultDepth(dpy, scr);
    if ((depth != 24 && depth != 32) || visual->red_mask != 0xff0000 || visual->green_mask != 0xff00 ||
        visual->blue_mask != 0xff)
        return {};
    XShmSegmentInfo seg{};
    XImage *xi = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &seg, unsigned(aw), unsigned(ah));
    if (!xi)
        return {};
    const int bytesPerLine = xi->bytes_per_line;
    const bool layoutOk = xi->bits_per_pixel == 32 && xi->byte_order == LSBFirst && bytesPerLine % 4 == 0;
    XDestroyImage(xi);
    if (!layoutOk)
        return {};
    const size_t bytes = size_t(bytesPerLine) * size_t(ah);
    seg.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (seg.shmid < 0)
        return {};
    seg.shmaddr = static_cast<char *>(shmat(seg.shmid, nullptr, 0));
    if (seg.shmaddr == reinterpret_cast<char *>(-1)) {
        shmctl(seg.shmid, IPC_RMID, nullptr);
        return {};
    }
    seg.readOnly = False;
#ifdef __linux__
    // Linux lets the server still attach a segment that is marked for removal while this
    // process holds it, so it is marked at once: whatever ends the program from here on
    // (a signal, a lost server), the kernel frees the segment with its last user.
    shmctl(seg.shmid, IPC_RMID, nullptr);
#endif
#ifdef MADV_POPULATE_WRITE
    // Allocating the pages here, in one call, spares the server thousands of page
    // faults while it copies; it is single-threaded and every client waits for it. Not
    // for the first picture: the program's start maps its libraries meanwhile, and
    // this call would wait for them (they share the address space's lock) while the
    // server could simply have written the pages.
    if (!keepAttached)
        madvise(seg.shmaddr, bytes, MADV_POPULATE_WRITE);
#endif

    // A failed attach (the server cannot see this machine's segments) arrives as an
    // X error; it is noted here instead of letting the default handler end the program.
    static std::once_flag handlerInstalled;
    std::call_once(handlerInstalled, [] { g_previousHandler = XSetErrorHandler(noteGrabError); });
    XSync(dpy, False);
    g_grabError = 0;
    g_grabDisplay = dpy;
    bool ok = XShmAttach(dpy, &seg);
    XSync(dpy, False);
    ok = ok && g_grabError == 0 && !g_grabDisplayLost;
#ifndef __linux__
    // Both sides hold the segment now; it goes away once both have let go.
    shmctl(seg.shmid, IPC_RMID, nullptr);
#endif
    if (ok) {
        const int bands = keepAttached ? 1 : 16;
        const int bandHeight = std::max(1, (ah + bands - 1) / bands);
        auto *bits = reinterpret_cast<unsigned char *>(seg.shmaddr);
        std::optional<OpaqueBands> opaque;
        if (!keepAttached)
            opaque.emplace(bits, bytesPerLine, aw);
        for (int y = 0; ok && y < ah; y += bandHeight) {
            const int rows = std::min(bandHeight, ah - y);
            XImage *band = XShmCreateImage(dpy, visual, unsigned(depth), ZPixmap, nullptr, &seg, unsigned(aw),
                                           unsigned(rows));
            if (!band) {
                ok = false;
                break;
            }
            band->data = seg.shmaddr + size_t(y) * size_t(bytesPerLine);
            ok = band->bytes_per_line == bytesPerLine &&
                 XShmGetImage(dpy, DefaultRootWindow(dpy), band, ax, ay + y, AllPlanes) && g_grabError == 0 &&
                 !g_grabDisplayLost;
            band->data = nullptr;
            XDestroyImage(band);
            if (ok && opaque)
                opaque->arrived(y + rows);
        }
        if (opaque)
            opaque->finish();
    }
    if (ok && keepAttached)
        *keepAttached = seg;
    else if (g_grabError == 0 && !g_grabDisplayLost)
        XShmDetach(dpy, &seg);
    XSync(dpy, False);
    g_grabDisplay = nullptr;
#ifndef __linux__
    shmctl(seg.shmid, IPC_RMID, nullptr);
#endif
    if (!ok) {
        shmdt(seg.shmaddr);
        return {};
    }
    return ShmPicture{reinterpret_cast<unsigned char *>(seg.shmaddr), aw, ah, bytesPerLine};
}

} // namespace

ShmPicture grabRootShm(Display *dpy, bool whole, int x, int y, int width, int height)
{
    return grabRoot(dpy, whole, x, y, width, height, nullptr);
}

bool isXWaylandServer(Display *dpy)
{
    int opcode, event, error;
    return dpy && XQueryExtension(dpy, "XWAYLAND", &opcode, &event, &error);
}
#else
ShmPicture grabRootShm(Display *, bool, int, int, int, int)
{
    return {};
}

bool isXWaylandServer(Display *)
{
    return false;
}
#endif

// What the grab's thread and the program's window thread share.
struct StartupGrab::State {
    std::thread thread;
    std::future<ShmPicture> picture;
    std::atomic<bool> xwayland{false};

    std::mutex mutex;
    std::vector<FirstPictureStep> steps;
    void (*stepsArrived)(void *) = nullptr;
    void *context = nullptr;
    bool handedOver = false;
    bool ending = false;
    bool detached = false; // the server has let go of the snapshot's memory
    std::condition_variable detachedChanged;
    std::atomic<bool> shown{false};
    int wake[2] = {-1, -1};
#ifdef QUORVEL_HAVE_XSHM
    Window window = 0;
    GC gc = nullptr;
    XImage *image = nullptr;

    void run(std::promise<ShmPicture> result, bool firstPicture);
    bool show(Display *dpy, const XShmSegmentInfo &segment, int width, int height);
    unsigned keep(const XEvent &ev, unsigned held);
    void serve(Display *dpy, XShmSegmentInfo &segment);
#endif
};

#ifdef QUORVEL_HAVE_XSHM
// The whole root window, grabbed on a connection of its own; with the plain first
// window, that window is then shown and served on the same connection until the
// overlay has taken over.
void StartupGrab::State::run(std::promise<ShmPicture> result, bool firstPicture)
{
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        result.set_value({});
        return;
    }
    g_ownGrabDisplay = dpy;
    XSetIOErrorExitHandler(dpy, keepGrabThreadAlive, nullptr);
    ShmPicture shot;
    XShmSegmentInfo kept{};
    // After the server went away the connection must not be used again.
    if (isXWaylandServer(dpy))
        xwayland = true;
    else if (!g_grabDisplayLost)
        shot = grabRoot(dpy, true, 0, 0, 0, 0, firstPicture ? &kept : nullptr);
    const bool attached = shot.bits && firstPicture;
    const bool onScreen = attached && !g_grabDisplayLost && show(dpy, kept, shot.width, shot.height);
    if (attached) // while the server puts the picture on the screen
        makeOpaque(shot.bits, shot.bytesPerLine, shot.width, 0, shot.height);
    if (g_grabDisplayLost) {
        // Closing would talk to the server again; the connection's memory is left to
        // the end of the program, which is near.
        result.set_value({});
        return;
    }
    result.set_value(shot);
    if (onScreen)
        serve(dpy, kept);
    else if (attached)
        XShmDetach(dpy, &kept);
    if (g_grabDisplayLost)
        return;
    g_ownGrabDisplay = nullptr;
    XCloseDisplay(dpy);
}

// Right after the grab, with the segment still attached to the server: maps an
// override-redirect window over the whole root and puts the picture into it. False
// when the window could not be made (nothing is left then).
bool StartupGrab::State::show(Display *dpy, const XShmSegmentInfo &segment, int width, int height)
{
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    const int scr = DefaultScreen(dpy);
    XShmSegmentInfo seg = segment;
    image = XShmCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap,
                            segment.shmaddr, &seg, unsigned(width), unsigned(height));
    if (!image)
        return false;
    image->obdata = reinterpret_cast<char *>(new XShmSegmentInfo(segment));
    // No background: the server leaves what is there until the picture is put, and it
    // is the same picture. Override-redirect: no window manager frames, moves or
    // animates it; it is gone again before any of that would matter.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixmap = None;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    window = XCreateWindow(dpy, RootWindow(dpy, scr), 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                           InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask, &attrs);
    gc = XCreateGC(dpy, window, 0, nullptr);
    XMapWindow(dpy, window);
    // Drawing into a window that was just mapped is allowed before its Expose; the
    // server handles the requests in order.
    XShmPutImage(dpy, window, gc, image, 0, 0, 0, 0, unsigned(width), unsigned(height), False);
    XFlush(dpy);
    shown = true;
    return true;
}

// Keeps a pointer event of the plain window; returns the buttons held after it.
unsigned StartupGrab::State::keep(const XEvent &ev, unsigned held)
{
    constexpr unsigned buttonMasks = Button1Mask | Button2Mask | Button3Mask;
    FirstPictureStep step;
    if (ev.type == ButtonPress || ev.type == ButtonRelease) {
        // The wheel and extra buttons draw nothing.
        if (ev.xbutton.button < Button1 || ev.xbutton.button > Button3)
            return held;
        const unsigned mask = Button1Mask << (ev.xbutton.button - Button1);
        step.kind = ev.type == ButtonPress ? FirstPictureStep::Press : FirstPictureStep::Release;
        step.x = ev.xbutton.x_root;
        step.y = ev.xbutton.y_root;
        step.button = ev.xbutton.button;
        step.state = ev.xbutton.state;
        // The state is the one before the event.
        step.heldAfter = ev.type == ButtonPress ? (ev.xbutton.state & buttonMasks) | mask
                                                : ev.xbutton.state & buttonMasks & ~mask;
    } else if (ev.type == MotionNotify) {
        // Only drags: a pointer passing over the picture before the overlay is up does
        // nothing the overlay needs to hear about.
        if (!held)
            return held;
        step.kind = FirstPictureStep::Move;
        step.x = ev.xmotion.x_root;
        step.y = ev.xmotion.y_root;
        step.state = ev.xmotion.state;
        step.heldAfter = held;
    } else {
        return held;
    }
    void (*arrived)(void *) = nullptr;
    void *with = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex);
        steps.push_back(step);
        if (handedOver) {
            arrived = stepsArrived;
            with = context;
        }
    }
    if (arrived)
        arrived(with);
    return step.heldAfter;
}

// Serves the window until it has been handed over and no button pressed on it is held
// any more, then destroys it and detaches the segment. Returns at once when the
// connection broke.
void StartupGrab::State::serve(Display *dpy, XShmSegmentInfo &segment)
{
    bool attached = true;
    const auto letGo = [&] {
        if (attached && !g_grabDisplayLost) {
            XShmDetach(dpy, &segment);
            XSync(dpy, False);
        }
        attached = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            detached = true;
        }
        detachedChanged.notify_all();
    };
    // Should the overlay never take over (a fault before its first frame), the picture
    // must not hide whatever is shown instead.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    unsigned held = 0;
    const int xfd = ConnectionNumber(dpy);
    for (;;) {
        while (!g_grabDisplayLost && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            // Once the memory is let go the overlay's window covers this one, and
            // nothing of it can show any more.
            if (ev.type == Expose && ev.xexpose.window == window) {
                if (attached)
                    XShmPutImage(dpy, window, gc, image, ev.xexpose.x, ev.xexpose.y, ev.xexpose.x, ev.xexpose.y,
                                 unsigned(ev.xexpose.width), unsigned(ev.xexpose.height), False);
            } else {
                held = keep(ev, held);
            }
        }
        if (g_grabDisplayLost) {
            letGo(); // the connection must not be used again
            return;
        }
        bool isHandedOver, isEnding;
        {
            std::lock_guard<std::mutex> lock(mutex);
            isHandedOver = handedOver;
            isEnding = ending;
        }
        if (isEnding)
            break;
        // The overlay's frame is up: the snapshot's memory is let go at once, even
        // while a stroke begun here goes on (it ends when its button is let go).
        if (isHandedOver && attached)
            letGo();
        if (!held && (isHandedOver || std::chrono::steady_clock::now() > giveUp))
            break;
        XFlush(dpy);
        pollfd fds[2] = {{xfd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        poll(fds, 2, 100);
        char drain[16];
        while (read(wake[0], drain, sizeof drain) > 0) {
        }
    }
    XDestroyWindow(dpy, window);
    XFreeGC(dpy, gc);
    delete reinterpret_cast<XShmSegmentInfo *>(image->obdata);
    image->obdata = nullptr;
    image->data = nullptr; // the pixels belong to the snapshot
    XDestroyImage(image);
    image = nullptr;
    letGo();
}
#endif

StartupGrab::StartupGrab() : m(std::make_unique<State>()) {}

// A program that ends early (a refused display, a second start handing over) waits for
// the thread here, so that it is never inside Xlib or this file's statics while they
// are taken down.
StartupGrab::~StartupGrab()
{
    if (!m->thread.joinable())
        return;
    end();
    m->thread.join();
}

void StartupGrab::start(bool firstPicture)
{
#ifdef QUORVEL_HAVE_XSHM
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (!platform || std::strcmp(platform, "xcb") != 0 || envEmpty("DISPLAY") || m->picture.valid())
        return;
    // The grab's connection and the program's own are opened on different threads at
    // about the same time; Xlib must lock its shared state for that. Recent Xlib does so
    // by itself, older ones only when asked before any other Xlib call.
    XInitThreads();
    // In a Wayland session the X server is XWayland, whose root shows nothing of the
    // desktop (not every one says so through its extension): no plain window there,
    // it would put that empty root over the desktop the portal is about to read.
    const char *session = std::getenv("XDG_SESSION_TYPE");
    if (!envEmpty("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0))
        firstPicture = false;
    std::promise<ShmPicture> result;
    m->picture = result.get_future();
    // The thread outlives the grab while it serves the plain first window; it ends by
    // itself once that is handed over.
    m->thread = std::thread(&State::run, m.get(), std::move(result), firstPicture);
    cpu_set_t cores;
    if (firstPicture && sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) <= 2)
        m->picture.wait();
#else
    (void)firstPicture;
#endif
}

bool StartupGrab::takePicture(ShmPicture &out)
{
    if (!m->picture.valid())
        return false;
    out = m->picture.get();
    return true;
}

bool StartupGrab::displayLost() const
{
#ifdef QUORVEL_HAVE_XSHM
    return g_grabDisplayLost;
#else
    return false;
#endif
}

bool StartupGrab::foundXWayland() const
{
    return m->xwayland;
}

bool StartupGrab::isItsConnection(Display *dpy) const
{
#ifdef QUORVEL_HAVE_XSHM
    return dpy && dpy == g_ownGrabDisplay.load();
#else
    (void)dpy;
    return false;
#endif
}

bool StartupGrab::pictureShown() const
{
    return m->shown;
}

bool StartupGrab::handOver(void (*stepsArrived)(void *), void *context)
{
    if (!m->shown)
        return false;
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        if (m->handedOver)
            return false;
        m->stepsArrived = stepsArrived;
        m->context = context;
        m->handedOver = true;
    }
    (void)!write(m->wake[1], "h", 1);
    return true;
}

std::vector<FirstPictureStep> StartupGrab::takeSteps()
{
    std::vector<FirstPictureStep> steps;
    std::lock_guard<std::mutex> lock(m->mutex);
    steps.swap(m->steps);
    return steps;
}

void StartupGrab::waitUntilReleased()
{
    // One round trip of the serving thread; the limit is only there should that thread
    // be stuck in a server that stopped answering.
    std::unique_lock<std::mutex> lock(m->mutex);
    m->detachedChanged.wait_for(lock, std::chrono::seconds(1), [&] { return m->detached; });
}

void StartupGrab::end()
{
    {
        std::lock_guard<std::mutex> lock(m->mutex);
        m->ending = true;
    }
    if (m->wake[1] >= 0)
        (void)!write(m->wake[1], "e", 1);
}

namespace {
StartupGrab *g_launchers = nullptr;
} // namespace

void useStartupGrab(StartupGrab *fromLauncher)
{
    g_launchers = fromLauncher;
}

StartupGrab &startupGrab()
{
    if (g_launchers)
        return *g_launchers;
    static StartupGrab own;
    return own;
}
