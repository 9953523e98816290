// Ink to shape on the page: the recogniser's answer as an item of the program's kinds,
// swapped for the stroke in one step.
#include "InkToShape.h"

#include "ShapeTools.h"
#include "Unit.h"
#include "scene/Host.h"
#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <cmath>

namespace {

QPoint whole(const QPointF &p) { return QPoint(int(std::lround(p.x())), int(std::lround(p.y()))); }

} // namespace

Unit *unitFor(const RecognizedShape &shape, const TPen &pen)
{
    Unit *unit = nullptr;
    QPoint a, b;
    switch (shape.kind) {
    case RecognizedShape::None:
        return nullptr;
    case RecognizedShape::Line:
        unit = new UnitLine;
        a = whole(shape.from);
        b = whole(shape.to);
        break;
    case RecognizedShape::Arrow:
        unit = new Unittop;
        a = whole(shape.from);
        b = whole(shape.to);
        break;
    case RecognizedShape::Rectangle:
    case RecognizedShape::Ellipse:
        if (shape.upright()) {
            if (shape.kind == RecognizedShape::Rectangle)
                unit = new UnitRect;
            else
                unit = new UnitCecle;
            a = whole(shape.box.topLeft());
            b = whole(shape.box.bottomRight());
            break;
        }
        [[fallthrough]];
    case RecognizedShape::Triangle: {
        // A closed line through the corners, back to the first.
        auto *closed = new UnitStroke;
        std::vector<QPoint> points;
        for (const QPointF &c : shape.corners)
            points.push_back(whole(c));
        points.push_back(points.front());
        closed->Pen = pen;
        closed->SetPoints(std::move(points));
        closed->Finish();
        return closed;
    }
    }
    unit->Pen = pen;
    unit->SetStart(a.x(), a.y());
    unit->SetEnd(b.x(), b.y());
    return unit;
}

bool replaceWithShape(Host &host, UnitStroke *stroke)
{
    std::vector<QPointF> points;
    points.reserve(stroke->Points().size());
    for (const QPoint &p : stroke->Points())
        points.emplace_back(p);
    Unit *shape = unitFor(recognizeStroke(points), stroke->Pen);
    if (!shape)
        return false;
    // The stroke joins the page as it was drawn, then the shape takes its place as a
    // step of its own: undo turns the shape back into the stroke, a second undo takes
    // the stroke away, as for any stroke.
    addFinishedStroke(host, stroke);
    Scene &scene = host.scene();
    UnitLink &ring = *host.Shapes;
    Step step;
    const int place = ring.IndexOf(stroke);
    ring.Take(stroke);
    stroke->SetShown(false);
    step.removed.push_back({stroke, place});
    ring.InsertAt(shape, place);
    step.added.push_back({shape, place});
    scene.Dirty += stroke->Bounds();
    scene.Dirty += shape->Bounds();
    scene.recordStep(std::move(step));
    scene.Repaint();
    return true;
}
