// The seat's touch screen heard beside the toolkit: our own wl_seat and wl_touch on the
// toolkit's Wayland connection and its default queue, so that their events come on the
// main thread in the order the toolkit's own do.
#include "WaylandTouchWatch.h"

#include <QWidget>

#ifdef QUORVEL_HAVE_TOUCH_WATCH
#include "UnseenTouches.h"

#include <QGuiApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qplatformwindow.h>
#include <wayland-client.h>

// Listens to the first Wayland seat's touch events and reports where fingers landed when the
// desktop cancels a touch sequence of which no frame had come. The registry leads to the seat, the
// seat's capabilities to the touch object, and its events feed the UnseenTouches record. On a
// cancel, the points that record returns are posted to the window's event loop, where the callback
// runs. Listeners hold a raw pointer to Impl, so its address must stay put until the proxies are
// gone. Builds without QUORVEL_HAVE_TOUCH_WATCH get a create() that returns null.
struct WaylandTouchWatch::Impl {
    QPointer<QWidget> window;
    Taken taken;
    wl_registry *registry = nullptr;
    wl_seat *seat = nullptr;
    uint32_t seatName = 0;
    uint32_t seatVersion = 0;
    wl_touch *touch = nullptr;
    UnseenTouches touches;

    void dropTouch()
    {
        // The touch object inherits the seat's version, so seatVersion decides whether the release
        // request exists; otherwise only the client side is destroyed.
        if (touch) {
            if (seatVersion >= WL_TOUCH_RELEASE_SINCE_VERSION)
                wl_touch_release(touch);
            else
                wl_touch_destroy(touch);
            touch = nullptr;
        }
        // No up event will follow for fingers still down, so the record must start afresh.
        touches.reset();
    }
    void dropSeat()
    {
        dropTouch();
        if (seat) {
            if (seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION)
                wl_seat_release(seat);
            else
                wl_seat_destroy(seat);
            // A null seat lets global() bind the next seat announced.
            seat = nullptr;
        }
    }

    // The window's own surface and how many of its logical pixels a surface unit is
    // (1 unless the toolkit scales the whole program).
    wl_surface *surface(double *scale) const
    {
        // On this early return `scale` stays unwritten, so the caller must preset it.
        QWindow *w = window ? window->windowHandle() : nullptr;
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (!w || !w->handle() || !native)
            return nullptr;
        // With a logical width of 800 and a native width of 1600 the scale is 0.5, so a touch at
        // surface x 300 becomes 150.
        const int nativeWidth = w->handle()->geometry().width();
        *scale = nativeWidth > 0 && w->width() > 0 ? double(w->width()) / nativeWidth : 1.0;
        return static_cast<wl_surface *>(native->nativeResourceForWindow("surface", w));
    }

    static void down(void *data, wl_touch *, uint32_t, uint32_t, wl_surface *surface, int32_t id, wl_fixed_t x,
                     wl_fixed_t y)
    {
        auto *self = static_cast<Impl *>(data);
        double scale = 1;
        wl_surface *ours = self->surface(&scale);
        const QPoint pos(int(std::lround(wl_fixed_to_double(x) * scale)), int(std::lround(wl_fixed_to_double(y) * scale)));
        // Touches on other surfaces are recorded too, since the sequence ends only when every
        // finger is up. Testing `ours` keeps a null surface from matching.
        self->touches.down(id, pos, ours && surface == ours);
    }
    static void up(void *data, wl_touch *, uint32_t, uint32_t, int32_t id) { static_cast<Impl *>(data)->touches.up(id); }
    // Empty handlers are still needed: libwayland aborts when an event arrives for a null listener
    // slot.
    static void motion(void *, wl_touch *, uint32_t, int32_t, wl_fixed_t, wl_fixed_t) {}
    static void frame(void *data, wl_touch *) { static_cast<Impl *>(data)->touches.frame(); }
    static void cancel(void *data, wl_touch *)
    {
        auto *self = static_cast<Impl *>(data);
        const std::vector<QPoint> points = self->touches.cancel();
        if (points.empty() || !self->window)
            return;
        // The window may open a menu or repaint: not inside Wayland's dispatch.
        QMetaObject::invokeMethod(
            self->window,
            [window = self->window, taken = self->taken, points] {
                // The window may be destroyed before the queued call runs; the lambda holds copies
                // and uses nothing of Impl.
                if (window)
                    taken(points);
            },
            Qt::QueuedConnection);
    }
    static void shape(void *, wl_touch *, int32_t, wl_fixed_t, wl_fixed_t) {}
    static void orientation(void *, wl_touch *, int32_t, wl_fixed_t) {}
    static constexpr wl_touch_listener touchListener = {down, up, motion, frame, cancel, shape, orientation};

    static void capabilities(void *data, wl_seat *seat, uint32_t caps)
    {
        auto *self = static_cast<Impl *>(data);
        // Capabilities can be announced again, so the touch object is made only when there is none
        // and dropped when the touch screen goes.
        const bool touchScreen = caps & WL_SEAT_CAPABILITY_TOUCH;
        if (touchScreen && !self->touch) {
            self->touch = wl_seat_get_touch(seat);
            wl_touch_add_listener(self->touch, &touchListener, self);
        } else if (!touchScreen && self->touch) {
            self->dropTouch();
        }
    }
    static void name(void *, wl_seat *, const char *) {}
    static constexpr wl_seat_listener seatListener = {capabilities, name};

    // The first seat is the one the toolkit takes its input from.
    static void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t version)
    {
        auto *self = static_cast<Impl *>(data);
        if (self->seat || std::strcmp(interface, wl_seat_interface.name) != 0)
            return;
        // Version 5 has every touch event listened to here and the release requests.
        self->seatVersion = std::min(version, 5u);
        self->seatName = name;
        // Binding above the advertised version is a protocol error: an advertised 9 gives 5, a 3
        // stays 3, and dropSeat() then has no release request to send.
        self->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, self->seatVersion));
        wl_seat_add_listener(self->seat, &seatListener, self);
    }
    static void globalRemove(void *data, wl_registry *, uint32_t name)
    {
        auto *self = static_cast<Impl *>(data);
        if (self->seat && name == self->seatName)
            self->dropSeat();
    }
    static constexpr wl_registry_listener registryListener = {global, globalRemove};
};

std::unique_ptr<WaylandTouchWatch> WaylandTouchWatch::create(QWidget *window, Taken taken)
{
    if (!window || !QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return nullptr;
    QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
    auto *display = native ? static_cast<wl_display *>(native->nativeResourceForIntegration("wl_display")) : nullptr;
    if (!display)
        return nullptr;
    // On the heap, so the pointer given to the listeners stays valid when ownership moves into the
    // watch.
    auto impl = std::make_unique<Impl>();
    impl->window = window;
    impl->taken = std::move(taken);
    // On the default queue: the toolkit dispatches it on the main thread.
    impl->registry = wl_display_get_registry(display);
    wl_registry_add_listener(impl->registry, &Impl::registryListener, impl.get());
    // Sends the registry request now; the seat is bound later, when the toolkit dispatches the
    // replies.
    wl_display_flush(display);
    return std::unique_ptr<WaylandTouchWatch>(new WaylandTouchWatch(std::move(impl)));
}

WaylandTouchWatch::~WaylandTouchWatch()
{
    // The proxies go before m_impl is freed, so no listener can be called with a dangling pointer.
    m_impl->dropSeat();
    wl_registry_destroy(m_impl->registry);
}

#else

// Left empty, but unique_ptr needs a complete type to destroy.
struct WaylandTouchWatch::Impl {};

std::unique_ptr<WaylandTouchWatch> WaylandTouchWatch::create(QWidget *, Taken)
{
    return nullptr;
}

WaylandTouchWatch::~WaylandTouchWatch() = default;

#endif

WaylandTouchWatch::WaylandTouchWatch(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
