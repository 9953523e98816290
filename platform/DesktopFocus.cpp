// The focus hand-back through the X server directly: a window manager moves the focus
// on its own schedule after the overlay unmaps, and a bare server reverts it to the
// root window, so the page key could go out before the slide show has the keyboard.
#include "DesktopFocus.h"

#include <QGuiApplication>
#include <QWindow>
#include <cstdlib>
#include <set>

#ifdef QUORVEL_HAVE_XCB_FOCUS
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace {

#ifdef QUORVEL_HAVE_XCB_FOCUS
struct Noted {
    bool valid = false;
    xcb_window_t window = XCB_NONE; // also XCB_INPUT_FOCUS_POINTER_ROOT (1)
};
Noted g_noted;

xcb_connection_t *connection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Whether `w` or one of its ancestors is a window of this program.
bool ours(xcb_connection_t *c, xcb_window_t w)
{
    std::set<xcb_window_t> mine;
    for (QWindow *win : QGuiApplication::allWindows())
        if (win->handle())
            mine.insert(xcb_window_t(win->winId()));
    for (int depth = 0; w > XCB_INPUT_FOCUS_POINTER_ROOT && depth < 32; ++depth) {
        if (mine.count(w))
            return true;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        if (!tree)
            return false;
        const xcb_window_t parent = tree->parent, root = tree->root;
        std::free(tree);
        if (parent == XCB_NONE || w == root)
            return false;
        w = parent;
    }
    return false;
}
#endif

} // namespace

void DesktopFocus::remember()
{
#ifdef QUORVEL_HAVE_XCB_FOCUS
    xcb_connection_t *c = connection();
    if (!c)
        return;
    xcb_get_input_focus_reply_t *focus = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    if (!focus)
        return;
    const xcb_window_t w = focus->focus;
    std::free(focus);
    if (!ours(c, w))
        g_noted = {true, w};
#endif
}

bool DesktopFocus::giveBack()
{
#ifdef QUORVEL_HAVE_XCB_FOCUS
    xcb_connection_t *c = connection();
    if (!c || !g_noted.valid)
        return false;
    const xcb_window_t w = g_noted.window;
    if (w > XCB_INPUT_FOCUS_POINTER_ROOT) {
        // A window that has gone or is no longer shown cannot take the keyboard.
        xcb_get_window_attributes_reply_t *a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(a);
        if (!viewable)
            return false;
    }
    // Reverting to PointerRoot keeps the keyboard with whatever is under the pointer
    // should the window go while the key is on its way.
    xcb_generic_error_t *error = xcb_request_check(
        c, xcb_set_input_focus_checked(c, XCB_INPUT_FOCUS_POINTER_ROOT, w, XCB_CURRENT_TIME));
    const bool given = !error;
    std::free(error);
    return given;
#else
    return false;
#endif
}
