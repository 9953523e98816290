// The X11 key grab: XGrabKey through xcb on the root window, once for each state of the
// lock keys (Caps Lock and Num Lock count as modifiers to the server).
#include "GlobalKey.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <cstdlib>

#ifdef QUORVEL_HAVE_XCB_FOCUS
#include <QtGui/qguiapplication_platform.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef QUORVEL_HAVE_XCB_FOCUS
struct X11 {
    Display *dpy = nullptr;
    xcb_connection_t *c = nullptr;
    xcb_window_t root = 0;
};

X11 x11()
{
    X11 out;
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return out;
    auto *app = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!app || !app->display() || !app->connection())
        return out;
    out.dpy = app->display();
    out.c = app->connection();
    out.root = xcb_window_t(DefaultRootWindow(out.dpy));
    return out;
}

// The lock keys' states the grab must also cover: none, Caps Lock, Num Lock (Mod2 on
// every common keymap), both.
constexpr unsigned kLockStates[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};
#endif

} // namespace

#ifdef QUORVEL_HAVE_XCB_FOCUS
class GlobalKey::Filter : public QAbstractNativeEventFilter {
public:
    explicit Filter(GlobalKey *key) : m_key(key) {}
    bool nativeEventFilter(const QByteArray &type, void *message, qintptr *) override
    {
        if (type != "xcb_generic_event_t" || !m_key->m_grabbed)
            return false;
        const auto *ev = static_cast<const xcb_generic_event_t *>(message);
        if ((ev->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto *kp = static_cast<const xcb_key_press_event_t *>(message);
        const unsigned relevant = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1 | XCB_MOD_MASK_4;
        if (kp->detail != m_key->m_keycode || (kp->state & relevant) != m_key->m_modifiers)
            return false;
        // Called later: the handler shows windows, which is no business of an event filter.
        QMetaObject::invokeMethod(m_key, [k = m_key] { if (k->m_pressed) k->m_pressed(); }, Qt::QueuedConnection);
        return true;
    }

private:
    GlobalKey *m_key;
};
#else
class GlobalKey::Filter {};
#endif

GlobalKey::GlobalKey(std::function<void()> pressed, QObject *parent) : QObject(parent), m_pressed(std::move(pressed))
{
}

GlobalKey::~GlobalKey()
{
    ungrab();
#ifdef QUORVEL_HAVE_XCB_FOCUS
    if (m_filter) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(m_filter);
        delete m_filter;
    }
#endif
}

bool GlobalKey::setKey(const QString &text)
{
    ungrab();
    m_text = text.trimmed();
    m_keycode = 0;
    m_modifiers = 0;
    if (m_text.isEmpty())
        return true;
    const QKeySequence seq = QKeySequence::fromString(m_text, QKeySequence::PortableText);
    if (seq.count() != 1)
        return false;
    const QKeyCombination combo = seq[0];
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    const int key = combo.key();
    // The X keysym's name: QKeySequence writes F-keys and letters the way X names them.
    QString name = QKeySequence(key).toString(QKeySequence::PortableText);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        name = name.toLower();
#ifdef QUORVEL_HAVE_XCB_FOCUS
    const X11 x = x11();
    if (!x.dpy)
        return !name.isEmpty();
    const KeySym sym = XStringToKeysym(name.toLatin1().constData());
    const KeyCode code = sym == NoSymbol ? 0 : XKeysymToKeycode(x.dpy, sym);
    if (code == 0)
        return false;
    m_keycode = code;
    if (mods & Qt::ShiftModifier)
        m_modifiers |= XCB_MOD_MASK_SHIFT;
    if (mods & Qt::ControlModifier)
        m_modifiers |= XCB_MOD_MASK_CONTROL;
    if (mods & Qt::AltModifier)
        m_modifiers |= XCB_MOD_MASK_1;
    if (mods & Qt::MetaModifier)
        m_modifiers |= XCB_MOD_MASK_4;
    return true;
#else
    (void)mods;
    return !name.isEmpty();
#endif
}

GlobalKey::Grab GlobalKey::grab()
{
#ifdef QUORVEL_HAVE_XCB_FOCUS
    if (m_grabbed)
        return Grab::Done;
    const X11 x = x11();
    if (!x.c || m_keycode == 0)
        return Grab::Unavailable;
    if (!m_filter) {
        m_filter = new Filter(this);
        QCoreApplication::instance()->installNativeEventFilter(m_filter);
    }
    bool taken = false;
    for (unsigned lock : kLockStates) {
        xcb_generic_error_t *error =
            xcb_request_check(x.c, xcb_grab_key_checked(x.c, 1, x.root, uint16_t(m_modifiers | lock),
                                                        xcb_keycode_t(m_keycode), XCB_GRAB_MODE_ASYNC,
                                                        XCB_GRAB_MODE_ASYNC));
        if (error) {
            taken = true; // BadAccess: another client grabbed this combination first
            std::free(error);
        }
    }
    if (taken) {
        for (unsigned lock : kLockStates)
            xcb_ungrab_key(x.c, xcb_keycode_t(m_keycode), x.root, uint16_t(m_modifiers | lock));
        xcb_flush(x.c);
        return Grab::Taken;
    }
    m_grabbed = true;
    return Grab::Done;
#else
    return Grab::Unavailable;
#endif
}

void GlobalKey::ungrab()
{
#ifdef QUORVEL_HAVE_XCB_FOCUS
    if (!m_grabbed)
        return;
    m_grabbed = false;
    const X11 x = x11();
    if (!x.c)
        return;
    for (unsigned lock : kLockStates)
        xcb_ungrab_key(x.c, xcb_keycode_t(m_keycode), x.root, uint16_t(m_modifiers | lock));
    xcb_flush(x.c);
#endif
}
