// The overlay's requests to the X window manager (EWMH hints and client messages) and the
// watch that takes the screen back from another program's full-screen window.
#include "WindowHints.h"
#include "DesktopFocus.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <vector>

#if defined(QUORVEL_HAVE_X11)
#include <QtGui/qguiapplication_platform.h>
#endif

// Xlib's headers define Expose as a macro.
static constexpr QEvent::Type kExposeEvent = QEvent::Expose;

#if defined(QUORVEL_HAVE_X11) && QT_CONFIG(xcb)
#define QUORVEL_X11_HINTS 1
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>
#endif

bool WindowHints::onX11()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

#ifdef QUORVEL_X11_HINTS
namespace {

Display *qtDisplay()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

Atom atom(Display *dpy, const char *name)
{
    return XInternAtom(dpy, name, False);
}

// The window properties below are all lists of 32-bit items.
std::vector<unsigned long> longsProperty(Display *dpy, Window w, Atom property, Atom type)
{
    std::vector<unsigned long> out;
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, property, 0, 4096, False, type, &actualType, &format, &count, &after, &data) ==
            Success &&
        data && format == 32 && actualType == type) {
        const auto *items = reinterpret_cast<const unsigned long *>(data);
        out.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return out;
}

// A window manager that follows EWMH is running and handles `feature`.
bool wmSupports(Display *dpy, Atom feature)
{
    const Window root = DefaultRootWindow(dpy);
    const auto check = longsProperty(dpy, root, atom(dpy, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (check.empty() || check[0] == 0)
        return false;
    // The check window names itself too; a stale property left by a window manager that
    // has gone points at a window that no longer says so.
    const auto self = longsProperty(dpy, Window(check[0]), atom(dpy, "_NET_SUPPORTING_WM_CHECK"), XA_WINDOW);
    if (self.empty() || self[0] != check[0])
        return false;
    const auto supported = longsProperty(dpy, root, atom(dpy, "_NET_SUPPORTED"), XA_ATOM);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

// The server's time now. The window manager compares an activation's timestamp with the
// time of the teacher's last input; Qt's last event time may be older than that (a key
// that went to another program), so a timestamp is fetched the way the protocol offers:
// a zero-length property change on a private window, whose notify event carries it.
// That needs a connection whose events Qt does not read.
Time serverTime(Display *qtDpy)
{
    static Display *own = nullptr;
    static Window stamp = 0;
    static bool failed = false;
    if (!own && !failed) {
        own = XOpenDisplay(DisplayString(qtDpy));
        if (!own) {
            failed = true;
            return CurrentTime;
        }
        XSetWindowAttributes a;
        a.event_mask = PropertyChangeMask;
        stamp = XCreateWindow(own, DefaultRootWindow(own), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                              CopyFromParent, CWEventMask, &a);
    }
    if (!own)
        return CurrentTime;
    XChangeProperty(own, stamp, atom(own, "_QUORVEL_TIMESTAMP"), XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    XWindowEvent(own, stamp, PropertyChangeMask, &ev);
    return ev.xproperty.time;
}

void sendToRoot(Display *dpy, Window w, Atom type, long l0, long l1, long l2, long l3 = 0)
{
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
}

// Source indications (EWMH). The overlay is on the screen because the teacher asked
// for it, so it asks for the keyboard as a direct user action (2), as a pager or task
// bar does: some window managers otherwise weigh an application's request against the
// full-screen program's last input, and only flag the overlay as wanting attention.
constexpr long kFromApplication = 1;
constexpr long kFromUser = 2;
constexpr long kAdd = 1;

void askFullScreenAbove(Display *dpy, Window w)
{
    // Both states in one request: full screen takes the screen's rectangle over the
    // panels' reserved space, above keeps it over normal windows when it loses focus.
    sendToRoot(dpy, w, atom(dpy, "_NET_WM_STATE"), kAdd, long(atom(dpy, "_NET_WM_STATE_FULLSCREEN")),
               long(atom(dpy, "_NET_WM_STATE_ABOVE")), kFromApplication);
}

// Before the window is mapped its _NET_WM_STATE is the client's to write; Qt adds its
// own states to whatever is there when it maps the window.
void addInitialStates(Display *dpy, Window w)
{
    const Atom prop = atom(dpy, "_NET_WM_STATE");
    std::vector<unsigned long> states = longsProperty(dpy, w, prop, XA_ATOM);
    for (const char *name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER", "_NET_WM_STATE_ABOVE"}) {
        const Atom a = atom(dpy, name);
        if (std::find(states.begin(), states.end(), a) == states.end())
            states.push_back(a);
    }
    XChangeProperty(dpy, w, prop, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char *>(states.data()),
                    int(states.size()));
}

// Asks for full screen and the keyboard once the window manager has mapped the window.
class MapWatcher : public QObject {
public:
    MapWatcher(QWidget *window) : QObject(window), m_window(window)
    {
        window->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == kExposeEvent && m_window && m_window->windowHandle() == watched &&
            m_window->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            if (Display *dpy = qtDisplay()) {
                if (wmSupports(dpy, atom(dpy, "_NET_WM_STATE_FULLSCREEN")))
                    askFullScreenAbove(dpy, Window(m_window->winId()));
                WindowHints::activate(m_window);
            }
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace
#endif

void WindowHints::showCoveringScreen(QWidget *window)
{
    DesktopFocus::remember();
#ifdef QUORVEL_X11_HINTS
    if (onX11()) {
        if (Display *dpy = qtDisplay()) {
            window->winId();
            addInitialStates(dpy, Window(window->winId()));
            new MapWatcher(window);
            window->show();
            return;
        }
    }
#endif
    window->show();
    window->raise();
    window->activateWindow();
}

void WindowHints::activate(QWidget *window)
{
    if (!window || !window->isVisible())
        return;
    DesktopFocus::remember();
#ifdef QUORVEL_X11_HINTS
    Display *dpy = onX11() ? qtDisplay() : nullptr;
    if (dpy) {
        const Window w = Window(window->winId());
        const Time now = serverTime(dpy);
        const Atom active = atom(dpy, "_NET_ACTIVE_WINDOW");
        if (wmSupports(dpy, active)) {
            const auto current = longsProperty(dpy, DefaultRootWindow(dpy), active, XA_WINDOW);
            sendToRoot(dpy, w, active, kFromUser, long(now), current.empty() ? 0 : long(current[0]));
        } else {
            // Nobody else gives the keyboard back on a bare server: when a dialog closes
            // the focus falls back to the root window.
            XRaiseWindow(dpy, w);
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable)
                XSetInputFocus(dpy, w, RevertToParent, now);
        }
        XFlush(dpy);
        return;
    }
#endif
    window->raise();
    window->activateWindow();
}

#ifdef QUORVEL_X11_HINTS
// Hears the window manager change the active window or the stacking order.
class CoverWatch::Filter : public QAbstractNativeEventFilter {
public:
    explicit Filter(CoverWatch *watch) : m_watch(watch)
    {
        Display *dpy = qtDisplay();
        m_root = DefaultRootWindow(dpy);
        m_active = atom(dpy, "_NET_ACTIVE_WINDOW");
        m_stacking = atom(dpy, "_NET_CLIENT_LIST_STACKING");
        // Qt already listens to the root window's properties; the mask is kept whole. On
        // a bare server nobody keeps a stacking list: a window raised over the overlay
        // shows as its configure notice.
        XWindowAttributes a;
        const long want = PropertyChangeMask | SubstructureNotifyMask;
        if (XGetWindowAttributes(dpy, m_root, &a) && (a.your_event_mask & want) != want)
            XSelectInput(dpy, m_root, a.your_event_mask | want);
    }
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto *ev = static_cast<const xcb_generic_event_t *>(message);
        if ((ev->response_type & 0x7f) == XCB_CONFIGURE_NOTIFY) {
            if (static_cast<const xcb_configure_notify_event_t *>(message)->event == m_root)
                m_watch->m_delay.start();
            return false;
        }
        if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *pn = static_cast<const xcb_property_notify_event_t *>(message);
        if (pn->window == m_root && (pn->atom == m_active || pn->atom == m_stacking))
            m_watch->m_delay.start();
        return false;
    }

private:
    CoverWatch *m_watch;
    Window m_root = 0;
    Atom m_active = 0, m_stacking = 0;
};
#else
class CoverWatch::Filter {};
#endif

CoverWatch::CoverWatch(QWidget *window) : QObject(window), m_window(window)
{
    // The window manager changes several properties for one switch; looking once they
    // have settled also lets a dialog or menu of ours that is opening become active.
    m_delay.setSingleShot(true);
    m_delay.setInterval(150);
    connect(&m_delay, &QTimer::timeout, this, [this] { check(); });
#ifdef QUORVEL_X11_HINTS
    if (WindowHints::onX11() && qtDisplay()) {
        m_filter = new Filter(this);
        qApp->installNativeEventFilter(m_filter);
    }
#endif
}

CoverWatch::~CoverWatch()
{
#ifdef QUORVEL_X11_HINTS
    if (m_filter) {
        qApp->removeNativeEventFilter(m_filter);
        delete m_filter;
    }
#endif
}

#ifdef QUORVEL_X11_HINTS
namespace {

bool hasState(Display *dpy, Window w, Atom state)
{
    const auto states = longsProperty(dpy, w, atom(dpy, "_NET_WM_STATE"), XA_ATOM);
    return std::find(states.begin(), states.end(), state) != states.end();
}

QRect rootRect(Display *dpy, Window w)
{
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, w, &a) || a.map_state != IsViewable)
        return {};
    int x = 0, y = 0;
    Window child = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child);
    return QRect(x, y, a.width, a.height);
}

} // namespace
#endif

bool CoverWatch::check()
{
#ifdef QUORVEL_X11_HINTS
    if (!m_enabled || !m_filter || !m_window || !m_window->isVisible())
        return false;
    // Our own dialogs and menus are above the overlay on purpose.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    Display *dpy = qtDisplay();
    const Window root = DefaultRootWindow(dpy);
    const Window self = Window(m_window->winId());
    std::vector<Window> ours;
    for (QWindow *w : QGuiApplication::allWindows())
        if (w->handle())
            ours.push_back(Window(w->winId()));
    auto isOurs = [&](Window w) { return std::find(ours.begin(), ours.end(), w) != ours.end(); };

    const Atom fullScreen = atom(dpy, "_NET_WM_STATE_FULLSCREEN");
    const QRect screen = rootRect(dpy, self);
    if (screen.isEmpty())
        return false;
    // A full-screen window of another program over the overlay's screen.
    auto covers = [&](Window w) {
        if (isOurs(w) || !hasState(dpy, w, fullScreen))
            return false;
        return rootRect(dpy, w).contains(screen.center());
    };

    const auto active = longsProperty(dpy, root, atom(dpy, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
    bool covered = !active.empty() && active[0] != 0 && Window(active[0]) != self && covers(Window(active[0]));
    if (!covered) {
        // Stacked bottom to top: anything after the overlay is above it.
        const auto stacking = longsProperty(dpy, root, atom(dpy, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
        const auto at = std::find(stacking.begin(), stacking.end(), self);
        if (at != stacking.end())
            for (auto it = at + 1; it != stacking.end() && !covered; ++it)
                covered = covers(Window(*it));
        if (stacking.empty()) {
            // No window manager: the root's children, bottom to top, and a window of
            // another program over the whole screen above the overlay (a slide show
            // that raised itself; nobody marks it full screen here).
            Window rootRet = 0, parent = 0, *kids = nullptr;
            unsigned n = 0;
            if (XQueryTree(dpy, root, &rootRet, &parent, &kids, &n)) {
                bool above = false;
                for (unsigned k = 0; k < n && !covered; ++k) {
                    if (kids[k] == self)
                        above = true;
                    else if (above && !isOurs(kids[k]))
                        covered = rootRect(dpy, kids[k]).contains(screen);
                }
                if (kids)
                    XFree(kids);
            }
        }
    }
    if (!covered)
        return false;

    // Another program that insists on the screen as well would be fought forever; after a
    // few quick turns it is left alone for a while.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    while (!m_recent.empty() && now - m_recent.front() > 10000)
        m_recent.pop_front();
    if (m_recent.size() >= 5)
        return false;
    m_recent.push_back(now);

    askFullScreenAbove(dpy, self);
    XRaiseWindow(dpy, self);
    WindowHints::activate(m_window);
    return true;
#else
    return false;
#endif
}
