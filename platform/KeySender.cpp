// The key sender of page turns: a seam tests can answer, over the key to the window
// beneath (KeySenderBeneath.cpp: XTest on X, the compositor's virtual keyboard on
// Wayland), and waiting for the display server.
#include "KeySender.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <utility>

#ifdef QUORVEL_HAVE_X11
#include <X11/Xlib.h>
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
#endif

} // namespace

void setKeySenderOverride(std::function<bool(int, Qt::KeyboardModifiers)> sender, bool available)
{
    senderOverride() = std::move(sender);
    g_overrideAvailable = available;
}

bool keySenderOverridden()
{
    return bool(senderOverride());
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
    // Once the overlay is gone, the window beneath it is the one with the keyboard.
    return sendKeyToWindowBeneath(qtKey, modifiers);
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
