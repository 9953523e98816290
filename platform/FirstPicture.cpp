// The plain first window: shown and served by the start-up grab's thread on that grab's
// own connection, handed over by the window thread once the overlay has painted.
//
// The toolkit needs tens of milliseconds before its first window can show anything;
// the snapshot is already in shared memory long before that. Putting it into a bare
// window at once shows the frozen desktop at about the earliest moment the machine
// allows. The overlay's window later maps above it with the same picture, so nothing
// on the screen changes when this one goes away beneath it.
#include "FirstPicture.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <unistd.h>
#include <vector>

#include "FirstPictureX.h"

namespace {

// One pointer event taken by the plain window, in root coordinates.
struct PointerStep {
    QEvent::Type type;
    int x, y;
    Qt::MouseButton button;
    Qt::MouseButtons buttons; // held once the step is done
    Qt::KeyboardModifiers modifiers;
};

// What both threads share. Made once and never freed: the serving thread may still be
// waiting for a release while the program ends.
struct Shared {
    std::mutex mutex;
    std::vector<PointerStep> steps;
    QPointer<QWindow> target;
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
#endif
};

Shared &shared()
{
    static Shared *s = new Shared;
    return *s;
}

// Runs on the window thread: the steps taken so far go to the overlay's window.
void deliverSteps()
{
    Shared &s = shared();
    std::vector<PointerStep> steps;
    QPointer<QWindow> to;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        steps.swap(s.steps);
        to = s.target;
    }
    for (const PointerStep &step : steps) {
        if (!to)
            return;
        const qreal ratio = to->devicePixelRatio();
        const QPointF global(step.x / ratio, step.y / ratio);
        QMouseEvent event(step.type, to->mapFromGlobal(global), global, step.button, step.buttons, step.modifiers);
        QCoreApplication::sendEvent(to, &event);
    }
}

#ifdef QUORVEL_HAVE_XSHM
Qt::MouseButton qtButton(unsigned button)
{
    switch (button) {
    case Button1:
        return Qt::LeftButton;
    case Button2:
        return Qt::MiddleButton;
    case Button3:
        return Qt::RightButton;
    default:
        return Qt::NoButton; // the wheel and extra buttons draw nothing
    }
}

Qt::MouseButtons qtButtons(unsigned state)
{
    Qt::MouseButtons b;
    if (state & Button1Mask)
        b |= Qt::LeftButton;
    if (state & Button2Mask)
        b |= Qt::MiddleButton;
    if (state & Button3Mask)
        b |= Qt::RightButton;
    return b;
}

Qt::KeyboardModifiers qtModifiers(unsigned state)
{
    Qt::KeyboardModifiers m;
    if (state & ShiftMask)
        m |= Qt::ShiftModifier;
    if (state & ControlMask)
        m |= Qt::ControlModifier;
    if (state & Mod1Mask)
        m |= Qt::AltModifier;
    return m;
}

// Keeps a pointer event of the plain window; returns the buttons held after it.
Qt::MouseButtons keep(const XEvent &ev, Qt::MouseButtons held)
{
    PointerStep step{};
    if (ev.type == ButtonPress || ev.type == ButtonRelease) {
        step.button = qtButton(ev.xbutton.button);
        if (step.button == Qt::NoButton)
            return held;
        step.type = ev.type == ButtonPress ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
        step.x = ev.xbutton.x_root;
        step.y = ev.xbutton.y_root;
        // The state is the one before the event.
        step.buttons = ev.type == ButtonPress ? qtButtons(ev.xbutton.state) | step.button
                                              : qtButtons(ev.xbutton.state) & ~Qt::MouseButtons(step.button);
        step.modifiers = qtModifiers(ev.xbutton.state);
    } else if (ev.type == MotionNotify) {
        // Only drags: a pointer passing over the picture before the overlay is up does
        // nothing the overlay needs to hear about.
        if (!held)
            return held;
        step.type = QEvent::MouseMove;
        step.x = ev.xmotion.x_root;
        step.y = ev.xmotion.y_root;
        step.button = Qt::NoButton;
        step.buttons = held;
        step.modifiers = qtModifiers(ev.xmotion.state);
    } else {
        return held;
    }
    Shared &s = shared();
    bool handedOver;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.steps.push_back(step);
        handedOver = s.handedOver;
    }
    if (QCoreApplication *app = QCoreApplication::instance(); handedOver && app)
        QMetaObject::invokeMethod(app, deliverSteps, Qt::QueuedConnection);
    return step.buttons;
}
#endif

} // namespace

#ifdef QUORVEL_HAVE_XSHM
bool showFirstPicture(Display *dpy, const XShmSegmentInfo &segment, int width, int height)
{
    Shared &s = shared();
    if (pipe2(s.wake, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    const int scr = DefaultScreen(dpy);
    XShmSegmentInfo seg = segment;
    s.image = XShmCreateImage(dpy, DefaultVisual(dpy, scr), unsigned(DefaultDepth(dpy, scr)), ZPixmap,
                              segment.shmaddr, &seg, unsigned(width), unsigned(height));
    if (!s.image)
        return false;
    s.image->obdata = reinterpret_cast<char *>(new XShmSegmentInfo(segment));
    // No background: the server leaves what is there until the picture is put, and it
    // is the same picture. Override-redirect: no window manager frames, moves or
    // animates it; it is gone again before any of that would matter.
    XSetWindowAttributes attrs{};
    attrs.override_redirect = True;
    attrs.background_pixmap = None;
    attrs.event_mask = ExposureMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    s.window = XCreateWindow(dpy, RootWindow(dpy, scr), 0, 0, unsigned(width), unsigned(height), 0, CopyFromParent,
                             InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixmap | CWEventMask, &attrs);
    s.gc = XCreateGC(dpy, s.window, 0, nullptr);
    XMapWindow(dpy, s.window);
    // Drawing into a window that was just mapped is allowed before its Expose; the
    // server handles the requests in order.
    XShmPutImage(dpy, s.window, s.gc, s.image, 0, 0, 0, 0, unsigned(width), unsigned(height), False);
    XFlush(dpy);
    s.shown = true;
    return true;
}

void serveFirstPicture(Display *dpy, XShmSegmentInfo &segment, const std::atomic<bool> &lost)
{
    Shared &s = shared();
    bool attached = true;
    const auto letGo = [&] {
        if (attached && !lost) {
            XShmDetach(dpy, &segment);
            XSync(dpy, False);
        }
        attached = false;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            s.detached = true;
        }
        s.detachedChanged.notify_all();
    };
    // Should the overlay never take over (a fault before its first frame), the picture
    // must not hide whatever is shown instead.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Qt::MouseButtons held;
    const int xfd = ConnectionNumber(dpy);
    for (;;) {
        while (!lost && XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            // Once the memory is let go the overlay's window covers this one, and
            // nothing of it can show any more.
            if (ev.type == Expose && ev.xexpose.window == s.window) {
                if (attached)
                    XShmPutImage(dpy, s.window, s.gc, s.image, ev.xexpose.x, ev.xexpose.y, ev.xexpose.x,
                                 ev.xexpose.y, unsigned(ev.xexpose.width), unsigned(ev.xexpose.height), False);
            } else {
                held = keep(ev, held);
            }
        }
        if (lost) {
            letGo(); // the connection must not be used again
            return;
        }
        bool handedOver, ending;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            handedOver = s.handedOver;
            ending = s.ending;
        }
        if (ending)
            break;
        // The overlay's frame is up: the snapshot's memory is let go at once, even
        // while a stroke begun here goes on (it ends when its button is let go).
        if (handedOver && attached)
            letGo();
        if (!held && (handedOver || std::chrono::steady_clock::now() > giveUp))
            break;
        XFlush(dpy);
        pollfd fds[2] = {{xfd, POLLIN, 0}, {s.wake[0], POLLIN, 0}};
        poll(fds, 2, 100);
        char drain[16];
        while (read(s.wake[0], drain, sizeof drain) > 0) {
        }
    }
    XDestroyWindow(dpy, s.window);
    XFreeGC(dpy, s.gc);
    delete reinterpret_cast<XShmSegmentInfo *>(s.image->obdata);
    s.image->obdata = nullptr;
    s.image->data = nullptr; // the pixels belong to the snapshot
    XDestroyImage(s.image);
    s.image = nullptr;
    letGo();
}
#endif

void handOverFirstPicture(QWindow *to)
{
    Shared &s = shared();
    if (!s.shown)
        return;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.handedOver)
            return;
        s.target = to;
        s.handedOver = true;
    }
    deliverSteps();
    (void)!write(s.wake[1], "h", 1);
    // One round trip of the serving thread; the second is only there should that
    // thread be stuck in a server that stopped answering.
    std::unique_lock<std::mutex> lock(s.mutex);
    s.detachedChanged.wait_for(lock, std::chrono::seconds(1), [&] { return s.detached; });
}

#ifdef QUORVEL_HAVE_XSHM
void endFirstPicture()
{
    Shared &s = shared();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.ending = true;
    }
    if (s.wake[1] >= 0)
        (void)!write(s.wake[1], "e", 1);
}
#endif

bool firstPictureShown()
{
    return shared().shown;
}
