// The key sender on X11: the Qt key becomes a keysym and a keycode of the server's
// keyboard map, struck through XTest on the program's own X connection. On Wayland the
// compositor's virtual keyboard (KeySenderBeneath.cpp) strikes it.
#include "KeySender.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <utility>
#include <vector>

#ifdef QUORVEL_HAVE_X11
#include <X11/Xlib.h>
#include <X11/keysym.h>
#ifdef QUORVEL_HAVE_XTEST
#include <X11/extensions/XTest.h>
#endif
#endif

namespace {

std::function<bool(int, Qt::KeyboardModifiers)> &senderOverride()
{
    static std::function<bool(int, Qt::KeyboardModifiers)> sender;
    return sender;
}
bool g_overrideAvailable = true;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

#ifdef QUORVEL_HAVE_X11
Display *qtDisplay()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The keys a slide show or a presenter's clicker uses.
unsigned long keysymOf(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_PageDown: return XK_Next;
    case Qt::Key_PageUp: return XK_Prior;
    case Qt::Key_Right: return XK_Right;
    case Qt::Key_Left: return XK_Left;
    case Qt::Key_Down: return XK_Down;
    case Qt::Key_Up: return XK_Up;
    case Qt::Key_Space: return XK_space;
    case Qt::Key_Return: return XK_Return;
    case Qt::Key_Enter: return XK_KP_Enter;
    case Qt::Key_Backspace: return XK_BackSpace;
    case Qt::Key_B: return XK_b;
    case Qt::Key_Period: return XK_period;
    case Qt::Key_F5: return XK_F5;
    case Qt::Key_Escape: return XK_Escape;
    default: return NoSymbol;
    }
}
#endif

} // namespace

void setKeySenderOverride(std::function<bool(int, Qt::KeyboardModifiers)> sender, bool available)
{
    senderOverride() = std::move(sender);
    g_overrideAvailable = available;
}

bool canSendKeysToDesktop()
{
    if (senderOverride())
        return g_overrideAvailable;
    if (onWayland())
        return waylandVirtualKeyboardOffered();
#if defined(QUORVEL_HAVE_X11) && defined(QUORVEL_HAVE_XTEST)
    int event = 0, error = 0, major = 0, minor = 0;
    Display *dpy = qtDisplay();
    return dpy && XTestQueryExtension(dpy, &event, &error, &major, &minor);
#else
    return false;
#endif
}

bool sendKeyToDesktop(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (senderOverride())
        return senderOverride()(qtKey, modifiers);
    if (onWayland())
        return sendKeyToWindowBeneath(qtKey, modifiers);
#if defined(QUORVEL_HAVE_X11) && defined(QUORVEL_HAVE_XTEST)
    Display *dpy = qtDisplay();
    int event = 0, error = 0, major = 0, minor = 0;
    if (!dpy || !XTestQueryExtension(dpy, &event, &error, &major, &minor))
        return false;
    const KeySym sym = keysymOf(qtKey);
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(dpy, sym);
    if (!code)
        return false;
    std::vector<KeyCode> held;
    const std::pair<Qt::KeyboardModifier, KeySym> mods[] = {
        {Qt::ShiftModifier, XK_Shift_L}, {Qt::ControlModifier, XK_Control_L}, {Qt::AltModifier, XK_Alt_L}};
    for (const auto &[mod, modSym] : mods)
        if (modifiers & mod)
            if (const KeyCode c = XKeysymToKeycode(dpy, modSym))
                held.push_back(c);
    for (KeyCode c : held)
        XTestFakeKeyEvent(dpy, c, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, True, CurrentTime);
    XTestFakeKeyEvent(dpy, code, False, CurrentTime);
    for (auto it = held.rbegin(); it != held.rend(); ++it)
        XTestFakeKeyEvent(dpy, *it, False, CurrentTime);
    XSync(dpy, False);
    return true;
#else
    (void)qtKey;
    (void)modifiers;
    return false;
#endif
}

void syncWithDisplay()
{
    if (onWayland()) {
        // Qt sends its Wayland requests whenever the event loop wakes; until then the
        // overlay's unmapping waits in its buffer, and a key struck through another
        // connection would reach the compositor first, while the overlay still has the
        // keyboard. Input is left for later: a page key struck now queues as usual.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return;
    }
#ifdef QUORVEL_HAVE_X11
    if (Display *dpy = qtDisplay())
        XSync(dpy, False);
#endif
}
