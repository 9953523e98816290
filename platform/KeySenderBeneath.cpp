// A key to the window beneath: XTest on X, the virtual-keyboard protocol on Wayland.
#include "KeySender.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

#ifdef QUORVEL_HAVE_XTEST
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#endif
#ifdef QUORVEL_HAVE_WAYLAND_CLIENT
#include <ctime>
#include <wayland-client.h>
#endif

namespace {

// The keysym name of each key that can be sent, the same on X and in an XKB keymap.
QByteArray keysymName(int key)
{
    switch (key) {
    case Qt::Key_PageDown: return "Next";
    case Qt::Key_PageUp: return "Prior";
    case Qt::Key_Left: return "Left";
    case Qt::Key_Right: return "Right";
    case Qt::Key_Up: return "Up";
    case Qt::Key_Down: return "Down";
    case Qt::Key_Space: return "space";
    case Qt::Key_Return: return "Return";
    case Qt::Key_Enter: return "KP_Enter";
    case Qt::Key_Escape: return "Escape";
    case Qt::Key_Home: return "Home";
    case Qt::Key_End: return "End";
    case Qt::Key_Tab: return "Tab";
    case Qt::Key_Backspace: return "BackSpace";
    default: break;
    }
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return "F" + QByteArray::number(key - Qt::Key_F1 + 1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QByteArray(1, char('a' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QByteArray(1, char('0' + (key - Qt::Key_0)));
    return {};
}

#ifdef QUORVEL_HAVE_XTEST
bool sendWithXTest(const QByteArray &name)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *dpy = x11 ? x11->display() : nullptr;
    int event, error, major, minor;
    if (!dpy || !XTestQueryExtension(dpy, &event, &error, &major, &minor))
        return false;
    const KeySym sym = XStringToKeysym(name.constData());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    XFlush(dpy);
    return true;
}
#endif

#ifdef QUORVEL_HAVE_WAYLAND_CLIENT
} // namespace

// The protocol's two interfaces, written out by hand: its XML ships in no Debian
// package. Requests are listed in the protocol's opcode order.
extern const wl_interface quorvel_virtual_keyboard_interface;
namespace {
const wl_interface *createTypes[] = {&wl_seat_interface, &quorvel_virtual_keyboard_interface};
const wl_message managerRequests[] = {{"create_virtual_keyboard", "on", createTypes}};
const wl_interface managerInterface = {"zwp_virtual_keyboard_manager_v1", 1, 1, managerRequests, 0, nullptr};
const wl_interface *noTypes[] = {nullptr, nullptr, nullptr, nullptr};
const wl_message keyboardRequests[] = {
    {"keymap", "uhu", noTypes}, {"key", "uuu", noTypes}, {"modifiers", "uuuu", noTypes}, {"destroy", "", noTypes}};
enum { Keymap = 0, Key = 1, Destroy = 3 };
} // namespace
const wl_interface quorvel_virtual_keyboard_interface = {"zwp_virtual_keyboard_v1", 1, 4, keyboardRequests, 0, nullptr};
namespace {

struct Globals {
    wl_proxy *manager = nullptr;
    wl_seat *seat = nullptr;
};

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *g = static_cast<Globals *>(data);
    if (std::strcmp(interface, managerInterface.name) == 0 && !g->manager)
        g->manager = static_cast<wl_proxy *>(wl_registry_bind(registry, name, &managerInterface, 1));
    else if (std::strcmp(interface, "wl_seat") == 0 && !g->seat)
        g->seat = static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
}
void globalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener registryListener = {global, globalRemove};

// A keymap of one key that types `name`; the compositor fills in the rest from its own
// XKB data. The key's XKB code is 9, which is evdev code 1.
QByteArray oneKeyKeymap(const QByteArray &name)
{
    return "xkb_keymap {\n"
           "xkb_keycodes \"quorvel\" { minimum = 8; maximum = 255; <K1> = 9; };\n"
           "xkb_types \"quorvel\" { include \"complete\" };\n"
           "xkb_compatibility \"quorvel\" { include \"complete\" };\n"
           "xkb_symbols \"quorvel\" { key <K1> { [ " +
           name + " ] }; };\n};\n";
}

uint32_t nowMs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// On a connection of its own, so nothing here can disturb the program's own queue.
bool sendWithVirtualKeyboard(const QByteArray &name)
{
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return false;
    Globals g;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &registryListener, &g);
    wl_display_roundtrip(display);
    bool sent = false;
    if (g.manager && g.seat) {
        wl_proxy *keyboard =
            wl_proxy_marshal_constructor(g.manager, 0, &quorvel_virtual_keyboard_interface, g.seat, nullptr);
        const QByteArray keymap = oneKeyKeymap(name);
        const int fd = memfd_create("quorvel-keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, keymap.constData(), size_t(keymap.size()) + 1) == keymap.size() + 1) {
            wl_proxy_marshal(keyboard, Keymap, 1u /* XKB v1 */, fd, uint32_t(keymap.size() + 1));
            wl_proxy_marshal(keyboard, Key, nowMs(), 1u, 1u);
            wl_proxy_marshal(keyboard, Key, nowMs(), 1u, 0u);
            sent = wl_display_roundtrip(display) >= 0;
        }
        if (fd >= 0)
            close(fd);
        wl_proxy_marshal(keyboard, Destroy);
        wl_proxy_destroy(keyboard);
        wl_display_roundtrip(display);
    }
    if (g.manager)
        wl_proxy_destroy(g.manager);
    if (g.seat)
        wl_proxy_destroy(reinterpret_cast<wl_proxy *>(g.seat));
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return sent;
}
#endif

} // namespace

bool sendKeyToWindowBeneath(int key)
{
    const QByteArray name = keysymName(key);
    if (name.isEmpty() || !qGuiApp)
        return false;
    const QString platform = QGuiApplication::platformName();
#ifdef QUORVEL_HAVE_XTEST
    if (platform == QLatin1String("xcb"))
        return sendWithXTest(name);
#endif
#ifdef QUORVEL_HAVE_WAYLAND_CLIENT
    if (platform.startsWith(QLatin1String("wayland")))
        return sendWithVirtualKeyboard(name);
#endif
    return false;
}
