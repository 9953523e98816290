// The ink of hands on a touch panel beside the one open gesture of the window: each
// writing finger's own stroke, and each palm's eraser, all at the same time.
#pragma once

#include <QPoint>
#include <map>
#include <memory>

class EraserTool;
class Host;
class QPainter;
class QRect;
class UnitStroke;

class HandInk {
public:
    explicit HandInk(Host &host);
    ~HandInk();
    HandInk(const HandInk &) = delete;
    HandInk &operator=(const HandInk &) = delete;

    // A finger's stroke with the pen chosen when it landed: begun, drawn on segment by
    // segment, and an item and a step of its own when the finger lifts (none for a tap).
    void write(int finger, QPoint at);
    void writeTo(int finger, QPoint to);
    void lift(int finger);
    // The stroke goes, leaving nothing (a finger held for the menu).
    void drop(int finger);
    // A palm rubs out under a disc of its width while it lasts, one step when it lifts.
    void palm(int id, QPoint at, int diameter);
    void palmTo(int id, QPoint to, int diameter);
    void palmLift(int id);
    // Every stroke ends where it is and every palm lifts (the window goes, a new page).
    void liftAll();
    bool busy() const { return !m_strokes.empty() || !m_palms.empty(); }
    std::size_t writing() const { return m_strokes.size(); }
    // The palms' circles over the canvas.
    void paintOver(QPainter &painter, const QRect &area);

private:
    Host &m_host;
    std::map<int, UnitStroke *> m_strokes;
    std::map<int, std::unique_ptr<EraserTool>> m_palms;
};
