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

UnitStroke *HighlighterTool::begin(Host &host, int x, int y)
{
    Scene &scene = host.scene();
    // Anything still owed is painted first, so no later repaint wipes the marker.
    scene.Repaint();
    RasterCanvas &canvas = host.canvas();
    auto *stroke = new UnitHighlight;
    stroke->Pen = canvas.Pen;
    stroke->Pen.Width = UnitHighlight::widthFor(canvas.Pen.Width);
    stroke->Lighten = scene.onBoard() && scene.page().fill == clBlack;
    stroke->AddPoint(x, y);
    return stroke;
}

void HighlighterTool::extend(Host &host, UnitStroke &stroke, int x, int y)
{
    const QPoint from = stroke.Points().back();
    if (from == QPoint(x, y))
        return;
    stroke.AddPoint(x, y);
    // Where the new piece goes is rebuilt: the page, then the stroke so far laid once,
    // so the new piece blends with the old ones instead of over them.
    const int pad = stroke.Pen.Width / 2 + 3;
    const QRect area = QRect(from, QPoint(x, y)).normalized().adjusted(-pad, -pad, pad, pad);
    Scene &scene = host.scene();
    RasterCanvas &canvas = host.canvas();
    scene.Dirty += area;
    scene.Repaint();
    canvas.setClipRegion(area);
    stroke.Draw(canvas);
    canvas.setClipRegion(QRegion());
    // The stroke in progress is not owed to a repaint: it is on the canvas already.
    canvas.takeDamage();
}
