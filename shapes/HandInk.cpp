// Strokes of several fingers and palms' erasers at once. Each draws with the canvas's
// pen and pen position set for its own step and put back after it, so the window's own
// gesture (a pen stroke under another finger) goes on exactly where it was.
#include "HandInk.h"

#include "EraserTool.h"
#include "ShapeTools.h"
#include "Unit.h"

#include "platform/Canvas.h"
#include "scene/Host.h"
#include "scene/Scene.h"

namespace {

// Runs one hand's step with the canvas's pen and position as the window's gesture left
// them before and after it.
template <typename Body>
void aside(Canvas &canvas, Body body)
{
    const TPen pen = canvas.Pen;
    const TPoint at = canvas.PenPos();
    body();
    canvas.Pen = pen;
    canvas.MoveTo(at.x, at.y);
}

} // namespace

HandInk::HandInk(Host &host) : m_host(host) {}

HandInk::~HandInk()
{
    for (auto &[finger, stroke] : m_strokes)
        delete stroke;
    for (auto &[id, eraser] : m_palms)
        eraser->Abandon(m_host);
}

void HandInk::write(int finger, QPoint at)
{
    drop(finger);
    auto *stroke = new UnitStroke;
    stroke->Pen = m_host.canvas().Pen;
    stroke->AddPoint(at.x(), at.y());
    m_strokes[finger] = stroke;
}

void HandInk::writeTo(int finger, QPoint to)
{
    const auto it = m_strokes.find(finger);
    if (it == m_strokes.end())
        return;
    UnitStroke &stroke = *it->second;
    const QPoint from = stroke.Points().back();
    if (from == to)
        return;
    // Only this segment is drawn, and only its box is owed to the window.
    Canvas &canvas = m_host.canvas();
    aside(canvas, [&] {
        canvas.Pen = stroke.Pen;
        canvas.MoveTo(from.x(), from.y());
        canvas.LineTo(to.x(), to.y());
    });
    stroke.AddPoint(to.x(), to.y());
}

void HandInk::lift(int finger)
{
    const auto it = m_strokes.find(finger);
    if (it == m_strokes.end())
        return;
    UnitStroke *stroke = it->second;
    m_strokes.erase(it);
    addFinishedStroke(m_host, stroke);
}

void HandInk::drop(int finger)
{
    const auto it = m_strokes.find(finger);
    if (it == m_strokes.end())
        return;
    const QRect drawn = it->second->Points().size() > 1 ? it->second->Bounds() : QRect();
    delete it->second;
    m_strokes.erase(it);
    // Its pixels go: the scene draws the page there again without it.
    if (!drawn.isEmpty()) {
        m_host.scene().Dirty += drawn;
        aside(m_host.canvas(), [&] { m_host.scene().Repaint(); });
    }
}

void HandInk::palm(int id, QPoint at, int diameter)
{
    palmLift(id);
    auto eraser = std::make_unique<EraserTool>();
    eraser->setDiameter(m_host, diameter);
    aside(m_host.canvas(), [&] { eraser->Press(m_host, at.x(), at.y()); });
    m_palms[id] = std::move(eraser);
}

void HandInk::palmTo(int id, QPoint to, int diameter)
{
    const auto it = m_palms.find(id);
    if (it == m_palms.end())
        return;
    // A contact that reports no size keeps the disc it had.
    if (diameter > 0)
        it->second->setDiameter(m_host, diameter);
    aside(m_host.canvas(), [&] { it->second->Move(m_host, 0, to.x(), to.y()); });
}

void HandInk::palmLift(int id)
{
    const auto it = m_palms.find(id);
    if (it == m_palms.end())
        return;
    std::unique_ptr<EraserTool> eraser = std::move(it->second);
    m_palms.erase(it);
    aside(m_host.canvas(), [&] { eraser->Release(m_host, 0, 0); });
    eraser->Leave(m_host);
}

void HandInk::liftAll()
{
    while (!m_strokes.empty())
        lift(m_strokes.begin()->first);
    while (!m_palms.empty())
        palmLift(m_palms.begin()->first);
}

void HandInk::paintOver(QPainter &painter, const QRect &area)
{
    for (auto &[id, eraser] : m_palms)
        eraser->PaintOver(m_host, painter, area);
}
