// The highlighter's marker stroke, blended into what lies below, and its tool.
#include "Highlighter.h"
#include "InkGeometry.h"
#include "ShapeTools.h"

#include "scene/Scene.h"

#include <utility>

UnitHighlight::UnitHighlight()
{
    Kind = 5;
}

void UnitHighlight::Draw(Canvas &canvas)
{
    if (Points().size() < 2)
        return;
    withinKeep(canvas, [&] { withPen(canvas, [&] { canvas.Highlight(Points(), Lighten); }); });
}

bool UnitHighlight::HitTest(int x, int y) const
{
    // The marker is wide: anywhere on its ink hits it.
    const double reach = std::max(5.0, Pen.Width / 2.0);
    return InkGeometry::reaches({Points()}, QPointF(x, y), reach);
}

bool HighlighterTool::Press(Host &host, int x, int y)
{
    Abandon(host);
    Scene &scene = host.scene();
    // Anything still owed is painted first, so no later repaint wipes the marker.
    scene.Repaint();
    RasterCanvas &canvas = host.canvas();
    m_stroke = new UnitHighlight;
    m_stroke->Pen = canvas.Pen;
    m_stroke->Pen.Width = UnitHighlight::widthFor(canvas.Pen.Width);
    m_stroke->Lighten = scene.onBoard() && scene.page().fill == clBlack;
    m_stroke->AddPoint(x, y);
    return true;
}

void HighlighterTool::Move(Host &host, TShiftState, int x, int y)
{
    if (!m_stroke)
        return;
    const QPoint from = m_stroke->Points().back();
    if (from == QPoint(x, y))
        return;
    m_stroke->AddPoint(x, y);
    // Where the new piece goes is rebuilt: the page, then the stroke so far laid once,
    // so the new piece blends with the old ones instead of over them.
    const int pad = m_stroke->Pen.Width / 2 + 3;
    const QRect area = QRect(from, QPoint(x, y)).normalized().adjusted(-pad, -pad, pad, pad);
    Scene &scene = host.scene();
    RasterCanvas &canvas = host.canvas();
    scene.Dirty += area;
    scene.Repaint();
    canvas.setClipRegion(area);
    m_stroke->Draw(canvas);
    canvas.setClipRegion(QRegion());
    // The stroke in progress is not owed to a repaint: it is on the canvas already.
    canvas.takeDamage();
}

void HighlighterTool::Release(Host &host, int, int)
{
    if (UnitHighlight *stroke = std::exchange(m_stroke, nullptr))
        addFinishedStroke(host, stroke);
}

void HighlighterTool::Abandon(Host &)
{
    delete m_stroke;
    m_stroke = nullptr;
}
