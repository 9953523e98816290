// How the overlay asks the window manager for its place on X11: the whole screen above
// every panel, no task-bar entry, the keyboard after dialogs and after another program's
// full-screen window took the screen. Elsewhere (offscreen, Wayland) these do what Qt can.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <deque>

class QWidget;

namespace WindowHints {

// Whether the program talks to an X server (Qt's xcb platform).
bool onX11();

// Shows `window` as the overlay: no task-bar or pager entry, kept above, and once the
// window manager has mapped it, full screen and active. Window managers that take the
// full-screen request before mapping may refuse such a window the focus, so it is asked
// for afterwards.
void showCoveringScreen(QWidget *window);

// Gives `window` the keyboard and puts it on top: through the window manager when one
// runs, with a fresh server timestamp so it is never taken for a stale request;
// directly on a bare X server.
void activate(QWidget *window);

} // namespace WindowHints

// Brings the overlay back on top with the keyboard when another program's full-screen
// window covers its screen (a slide show that raises itself or is activated). It leaves
// alone the program's own dialogs and menus, input-method pop-ups and screen lockers
// (neither is a managed full-screen window of another client), and gives up for a while
// when another program keeps taking the screen back. Turned off for "desktop mode".
class CoverWatch : public QObject {
public:
    explicit CoverWatch(QWidget *window);
    ~CoverWatch() override;
    void setEnabled(bool on) { m_enabled = on; }
    bool isEnabled() const { return m_enabled; }

    // Looks once and takes the screen back when covered; true when it did. Called a
    // moment after the window manager changes the active window or the stacking.
    bool check();

private:
    class Filter;
    QPointer<QWidget> m_window;
    Filter *m_filter = nullptr;
    QTimer m_delay;
    bool m_enabled = true;
    std::deque<qint64> m_recent; // when the screen was last taken back (ms)
};
