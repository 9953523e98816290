// A window that covers a screen, shows nothing and hides the pointer over it: put up
// before the portal's picture is asked for where the portal draws the pointer into
// that picture (KDE's portal does, for a program KWin does not let take its own picture
// without the pointer), so the snapshot has no arrow frozen into it. That takes the
// compositor telling the window the pointer is over it: KWin now and then does not for
// a pointer resting still as the window maps, and the veil then gives up after a moment.
#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class QScreen;

// Whether the portal of this desktop (XDG_CURRENT_DESKTOP) puts the pointer into its
// picture of the screen.
bool portalPictureHasPointer(const QString &currentDesktop);

class PointerVeil : public QWidget {
    Q_OBJECT
public:
    // Shown at once, full screen on `screen`.
    explicit PointerVeil(QScreen *screen);
    // True once the pointer is known to be hidden: it entered the veil, or the veil has
    // been on screen for a while without it (the pointer is elsewhere, or there is none).
    bool isReady() const { return m_ready; }
    // Runs the event loop until ready.
    void waitUntilReady();

signals:
    void ready();

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *) override;

private:
    void markReady();
    bool m_ready = false;
    QTimer m_bound;
};
