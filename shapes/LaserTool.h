// The laser pointer: a red dot with a short fading trail, painted by the window over
// the canvas. It never touches the canvas, the page or the history.
#pragma once

#include "scene/Host.h"

#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QTimer>
#include <deque>
#include <functional>

class LaserTool : public ToolHandler {
public:
    // Milliseconds on a steady clock; tests hand in a clock they move by hand.
    using Clock = std::function<qint64()>;
    LaserTool();
    void setClock(Clock clock) { m_now = std::move(clock); }

    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Hover(Host &host, int x, int y) override;
    void Leave(Host &host) override;
    void PaintOver(Host &host, QPainter &painter, const QRect &area) override;

    // Lets faded parts of the trail go and asks the window to paint what changed; a
    // timer calls it while a trail shows.
    void tick(Host &host);
    bool showing() const override { return !m_trail.empty(); }
    // The part of the window the trail covers now: a box around each of its pieces, so a
    // long diagonal trail repaints a band, not its whole bounding box.
    QRegion area() const;

    // How long a point of the trail (the dot too) lasts after the pointer was there.
    static constexpr qint64 kFadeMs = 700;
    static constexpr int kDotRadius = 7;

private:
    struct Mark {
        QPoint at;
        qint64 time;
    };
    void add(Host &host, QPoint at);
    void prune();

    Clock m_now;
    std::deque<Mark> m_trail; // oldest first
    // area() as of the last change of the trail; every frame asks for it several times.
    mutable QRegion m_area;
    mutable bool m_areaKnown = true;
    QTimer m_timer;
    Host *m_host = nullptr;
};
