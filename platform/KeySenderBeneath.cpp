// A key to the window beneath: XTest on X, the virtual-keyboard protocol on Wayland.
#include "KeySender.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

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
    case Qt::Key_Period: return "period";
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
bool sendWithXTest(const QByteArray &name, Qt::KeyboardModifiers modifiers)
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
    const std::pair<Qt::KeyboardModifier, const char *> mods[] = {
        {Qt::ShiftModifier, "Shift_L"}, {Qt::ControlModifier, "Control_L"}, {Qt::AltModifier, "Alt_L"}};
    // A modifier the teacher still holds is down already: pressing it again would be
    // dropped, and releasing it would let go of it under the teacher's finger.
    char down[32] = {};
    XQueryKeymap(dpy, down);
    const auto isDown = [&down](KeyCode c) { return (down[c / 8] >> (c % 8)) & 1; };
    std::vector<KeyCode> held;
    for (const auto &[mod, modName] : mods)
        if (modifiers & mod)
            if (const KeyCode c = XKeysymToKeycode(dpy, XStringToKeysym(modName)); c && !isDown(c))
                held.push_back(c);
    for (KeyCode c : held)
        XTestFakeKeyEvent(dpy, c, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    // Struck by the time this returns, so a wait for its effect starts after it.
    XSync(dpy, False);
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
enum { Keymap = 0, Key = 1, Modifiers = 2, Destroy = 3 };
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

// The held modifiers as XKB's real modifier bits, which every keymap numbers alike:
// Shift, Lock, Control, Mod1 (Alt), ...
uint32_t xkbModifierMask(Qt::KeyboardModifiers modifiers)
{
    uint32_t mask = 0;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1u << 0;
    if (modifiers & Qt::ControlModifier)
        mask |= 1u << 2;
    if (modifiers & Qt::AltModifier)
        mask |= 1u << 3;
    return mask;
}

// A connection of its own with the compositor's globals, so nothing here can disturb
// the program's own queue.
struct Connection {
    wl_display *display = wl_display_connect(nullptr);
    wl_registry *registry = nullptr;
    Globals g;

    Connection()
    {
        if (!display)
            return;
        registry = wl_display_get_registry(display);
        wl_registry_add_listener(registry, &registryListener, &g);
        wl_display_roundtrip(display);
    }
    ~Connection()
    {
        if (g.manager)
            wl_proxy_destroy(g.manager);
        if (g.seat)
            wl_proxy_destroy(reinterpret_cast<wl_proxy *>(g.seat));
        if (registry)
            wl_registry_destroy(registry);
        if (display)
            wl_display_disconnect(display);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;
};

// The modifiers are held by the keyboard's state, which the compositor passes on to the
// window with the keyboard before the key itself.
bool sendWithVirtualKeyboard(const QByteArray &name, Qt::KeyboardModifiers modifiers)
{
    Connection c;
    wl_display *display = c.display;
    const Globals &g = c.g;
    bool sent = false;
    if (display && g.manager && g.seat) {
        wl_proxy *keyboard =
            wl_proxy_marshal_constructor(g.manager, 0, &quorvel_virtual_keyboard_interface, g.seat, nullptr);
        const QByteArray keymap = oneKeyKeymap(name);
        const int fd = memfd_create("quorvel-keymap", MFD_CLOEXEC);
        if (fd >= 0 && write(fd, keymap.constData(), size_t(keymap.size()) + 1) == keymap.size() + 1) {
            wl_proxy_marshal(keyboard, Keymap, 1u /* XKB v1 */, fd, uint32_t(keymap.size() + 1));
            const uint32_t mask = xkbModifierMask(modifiers);
            if (mask)
                wl_proxy_marshal(keyboard, Modifiers, mask, 0u, 0u, 0u);
            wl_proxy_marshal(keyboard, Key, nowMs(), 1u, 1u);
            wl_proxy_marshal(keyboard, Key, nowMs(), 1u, 0u);
            if (mask)
                wl_proxy_marshal(keyboard, Modifiers, 0u, 0u, 0u, 0u);
            sent = wl_display_roundtrip(display) >= 0;
        }
        if (fd >= 0)
            close(fd);
        wl_proxy_marshal(keyboard, Destroy);
        wl_proxy_destroy(keyboard);
        wl_display_roundtrip(display);
    }
    return sent;
}
#endif

} // namespace

bool waylandVirtualKeyboardOffered()
{
#ifdef QUORVEL_HAVE_WAYLAND_CLIENT
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    Connection c;
    return c.g.manager && c.g.seat;
#else
    return false;
#endif
}

bool keyIsDown(int key)
{
#ifdef QUORVEL_HAVE_XTEST
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb") || keySenderOverridden())
        return false;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display *dpy = x11 ? x11->display() : nullptr;
    const QByteArray name = keysymName(key);
    if (!dpy || name.isEmpty())
        return false;
    const KeySym sym = XStringToKeysym(name.constData());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    char down[32] = {};
    XQueryKeymap(dpy, down);
    return code != 0 && ((down[code / 8] >> (code % 8)) & 1);
#else
    (void)key;
    return false;
#endif
}

bool sendKeyToWindowBeneath(int key, Qt::KeyboardModifiers modifiers)
{
    const QByteArray name = keysymName(key);
    if (name.isEmpty() || !qGuiApp)
        return false;
    const QString platform = QGuiApplication::platformName();
#ifdef QUORVEL_HAVE_XTEST
    if (platform == QLatin1String("xcb"))
        return sendWithXTest(name, modifiers);
#endif
#ifdef QUORVEL_HAVE_WAYLAND_CLIENT
    if (platform.startsWith(QLatin1String("wayland")))
        return sendWithVirtualKeyboard(name, modifiers);
#endif
    return false;
}
