// The small button of our own that waits at the edge of the overlay's screen while the
// overlay is hidden over a running show: a click or a tap brings the overlay back.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <functional>

class ReturnButton : public QWidget {
public:
    explicit ReturnButton(std::function<void()> clicked);

    // Shows it at the right edge of `screen`, where it was last dragged to.
    void showOn(QScreen *screen);
    // Takes it off the screen; returns once the display server has unmapped it, so a
    // screen grab right after never sees it.
    void hideNow();

    static constexpr int kSize = 48;
    // How far the pointer may move before a press counts as a drag, not a click.
    static constexpr int kDragSlop = 6;
    // The longest the window beneath may take to paint over the button once it is gone.
    static constexpr int kRepaintWaitMs = 500;
    // Where along the edge the button sits, from 0 (top) to 1 (bottom).
    double place() const { return m_place; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void moveToPlace();

    std::function<void()> m_clicked;
    QPointer<QScreen> m_screen;
    double m_place = 0.5;
    QPoint m_pressAt;
    int m_pressY = 0;
    bool m_pressed = false, m_dragging = false;
    QTimer m_raise;
};
