// The eraser's drag: which items it meets (by their boxes, then their ink), the pieces
// a cut stroke leaves, its one history step, and the circle shown where it is.
#include "EraserTool.h"
#include "Highlighter.h"
#include "InkGeometry.h"
#include "Unit.h"

#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QLineEdit>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// A stroke of the same kind and ink along the stroke's points from `first` on, with their
// widths, painting nothing in erased.
UnitStroke *sameInk(const UnitStroke &stroke, std::vector<QPoint> points, std::size_t first, const QRegion &erased)
{
    UnitStroke *piece = nullptr;
    if (auto *marker = dynamic_cast<const UnitHighlight *>(&stroke)) {
        auto *h = new UnitHighlight;
        h->Lighten = marker->Lighten;
        piece = h;
    } else {
        piece = new UnitStroke;
    }
    piece->Pen = stroke.Pen;
    std::vector<float> widths;
    if (const std::vector<float> &all = stroke.Widths(); !all.empty() && first + points.size() <= all.size())
        widths.assign(all.begin() + std::ptrdiff_t(first), all.begin() + std::ptrdiff_t(first + points.size()));
    piece->SetPoints(std::move(points), std::move(widths));
    piece->Finish();
    piece->Erased = erased;
    return piece;
}

} // namespace

EraserTool::~EraserTool()
{
    for (Unit *u : m_taken)
        delete u;
}

bool EraserTool::Press(Host &host, int x, int y)
{
    Abandon(host);
    m_active = true;
    m_last = QPoint(x, y);
    m_before = host.Shapes->Items();
    showCircle(host, QPoint(x, y));
    eraseAt(host, QPointF(x, y), QPointF(x, y));
    host.scene().Repaint([this](const QRect &box, std::vector<Unit *> &out) { itemsNear(box, out); });
    return true;
}

void EraserTool::Move(Host &host, TShiftState, int x, int y)
{
    if (!m_active)
        return;
    const QPointF from = m_diameter > 0 ? QPointF(m_pos) : QPointF(m_last);
    showCircle(host, QPoint(x, y));
    // A quick drag jumps between events: the eraser takes everything along the way.
    eraseAt(host, from, QPointF(x, y));
    m_last = QPoint(x, y);
    host.scene().Repaint([this](const QRect &box, std::vector<Unit *> &out) { itemsNear(box, out); });
}

namespace {

// An item's box; a text's, while its box shows, is where the box is on the window.
QRect boxOf(Unit *u)
{
    QRect b = u->Bounds();
    if (b.isEmpty())
        if (auto *text = dynamic_cast<UnitText *>(u); text && text->Box && !text->Box->isHidden())
            b = text->Box->geometry();
    return b;
}

} // namespace

void EraserTool::ensureIndex(Host &host)
{
    const UnitLink &ring = *host.Shapes;
    const QSize canvas = host.scene().image().size();
    if (m_indexRing == &ring && m_indexChanges == ring.Changes() && m_indexCanvas == canvas)
        return;
    m_index.clear();
    m_index.reserve(std::size_t(ring.Count()));
    if (sUnit *p = ring.Head) {
        do {
            p = p->Prev;
            m_index.push_back({p, p->Shape->Bounds()});
        } while (p != ring.Head);
    }
    m_indexRing = &ring;
    m_indexChanges = ring.Changes();
    m_indexCanvas = canvas;
}

namespace {

// QRect::intersects, for boxes known not to be empty, written out so the walk over a
// page's thousand boxes compiles to a few comparisons each.
inline bool overlaps(const QRect &a, const QRect &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace

void EraserTool::itemsNear(const QRect &box, std::vector<Unit *> &out) const
{
    for (const Indexed &e : m_index)
        if (e.box.isEmpty() || (!box.isEmpty() && overlaps(e.box, box)))
            out.push_back(e.node->Shape);
}

void EraserTool::eraseAt(Host &host, QPointF from, QPointF c)
{
    Scene &scene = host.scene();
    UnitLink &ring = *host.Shapes;
    // Something else changed the page during the drag (another hand's stroke, an undo):
    // what the drag took so far becomes a step of its own, and the drag goes on from the
    // page as it is now, so everything it takes has its place in the history.
    if (m_active && m_indexRing == &ring && m_indexChanges != ring.Changes()) {
        if (!m_taken.empty() || !m_pieces.empty())
            recordSoFar(host);
        m_before = ring.Items();
    }
    ensureIndex(host);
    const double radius = diameter(host) / 2.0;
    const int reach = int(std::ceil(radius)) + 1;
    const QRect box = QRect(from.toPoint(), c.toPoint()).normalized().adjusted(-reach, -reach, reach, reach);
    // Boxes are compared first: a page holds thousands of items and only the few under
    // the eraser need a closer look. Newest first, so replacing one item by its pieces
    // leaves the places of the older ones still to look at as they were.
    std::vector<std::size_t> near;
    for (std::size_t i = 0; i < m_index.size(); ++i) {
        const Indexed &e = m_index[i];
        if (e.box.isEmpty() ? boxOf(e.node->Shape).intersects(box) : overlaps(e.box, box))
            near.push_back(i);
    }
    // Where the list's entries were replaced (newest first), and by what.
    std::vector<Replaced> replaced;
    Pass pass{from, c, radius, box, {}, false};
    for (auto k = near.rbegin(); k != near.rend(); ++k) {
        const std::size_t at = *k;
        sUnit *node = m_index[at].node;
        Unit *u = node->Shape;
        std::vector<Unit *> pieces;
        if (!meets(scene, pass, u, pieces))
            continue;
        // The pieces take the stroke's place, so what covered it still covers them; the
        // list follows: the first piece keeps the node, the others come just newer.
        ring.Replace(node, pieces);
        Replaced &r = replaced.emplace_back();
        r.at = at;
        sUnit *p = node;
        for (std::size_t j = 0; j < pieces.size(); ++j, p = p->Prev)
            r.with.push_back({p, pieces[j]->Bounds()});
        m_pieces.insert(pieces.begin(), pieces.end());
        if (host.CurrentShape == u)
            host.CurrentShape = nullptr;
        if (m_pieces.erase(u)) {
            delete u; // a piece of this same drag: never part of the history
        } else {
            u->SetShown(false);
            m_taken.push_back(u);
        }
    }
    if (!replaced.empty())
        followReplaced(replaced, ring);
}

bool EraserTool::meets(Scene &scene, Pass &pass, Unit *u, std::vector<Unit *> &pieces) const
{
    if (auto *stroke = dynamic_cast<UnitStroke *>(u)) {
        bool touched = false;
        // The eraser's sweep, made once for every stroke it meets.
        if (pass.swept.isEmpty())
            pass.swept = InkGeometry::sweep(pass.from, pass.to, pass.radius);
        auto kept = InkGeometry::cutStroke(stroke->Points(), stroke->Erased, stroke->InkWidth(), pass.from, pass.to,
                                           pass.radius, pass.swept, touched, &stroke->ChunkBoxes());
        if (!touched)
            return false;
        for (InkGeometry::StrokePiece &piece : kept)
            pieces.push_back(sameInk(*stroke, std::move(piece.points), piece.first, piece.erased));
        // Only pixels under the eraser change: the pieces paint exactly what the
        // stroke painted everywhere else. A stroke with no piece left may still have
        // had ink beside its line, past the eraser's edge.
        if (!pass.holeOwed) {
            scene.Dirty += pass.swept;
            pass.holeOwed = true;
        }
        if (pieces.empty())
            scene.Dirty += u->Bounds();
        return true;
    }
    if (auto *text = dynamic_cast<UnitText *>(u))
        return text->Box && !text->Box->isHidden() && pass.box.intersects(text->Box->geometry());
    // Any other kind goes whole when its ink comes within the eraser's reach.
    const double inkReach = pass.radius + std::max(1, u->Pen.Width) / 2.0;
    bool hit = false;
    for (const std::vector<QPoint> &line : u->Outline())
        for (std::size_t j = 0; j < line.size() && !hit; ++j)
            hit = InkGeometry::segmentsDistance2(line[j == 0 ? 0 : j - 1], line[j], pass.from, pass.to) <
                  inkReach * inkReach;
    if (!hit)
        return false;
    scene.Dirty += u->Bounds();
    return true;
}

void EraserTool::followReplaced(const std::vector<Replaced> &replaced, const UnitLink &ring)
{
    // The list follows the ring in one pass: each replaced entry gives way to the pieces
    // that took its place (the first keeps the node, the others are just newer).
    m_spare.clear();
    std::size_t kept = 0;
    for (auto r = replaced.rbegin(); r != replaced.rend(); ++r) {
        m_spare.insert(m_spare.end(), m_index.begin() + std::ptrdiff_t(kept), m_index.begin() + std::ptrdiff_t(r->at));
        m_spare.insert(m_spare.end(), r->with.begin(), r->with.end());
        kept = r->at + 1;
    }
    m_spare.insert(m_spare.end(), m_index.begin() + std::ptrdiff_t(kept), m_index.end());
    m_index.swap(m_spare);
    m_indexChanges = ring.Changes();
}

void EraserTool::recordSoFar(Host &host)
{
    Step step;
    for (std::size_t i = 0; i < m_before.size(); ++i)
        if (std::find(m_taken.begin(), m_taken.end(), m_before[i]) != m_taken.end())
            step.removed.push_back({m_before[i], int(i)});
    const std::vector<Unit *> now = host.Shapes->Items();
    for (std::size_t i = 0; i < now.size(); ++i)
        if (m_pieces.count(now[i]))
            step.added.push_back({now[i], int(i)});
    m_taken.clear();
    m_pieces.clear();
    m_before.clear();
    host.scene().recordStep(std::move(step));
}

void EraserTool::Release(Host &host, int, int)
{
    if (!m_active)
        return;
    m_active = false;
    // The list is only trusted within a drag: the ring may go and another come.
    m_index = {};
    m_spare = {};
    m_indexRing = nullptr;
    recordSoFar(host);
}

void EraserTool::Abandon(Host &host)
{
    // The window goes mid-drag: what the drag took out is nobody else's.
    if (m_active)
        Release(host, 0, 0);
    m_active = false;
}

QRect EraserTool::circleRect(Host &host) const
{
    const int d = diameter(host);
    return QRect(m_pos.x() - d / 2 - 2, m_pos.y() - d / 2 - 2, d + 5, d + 5);
}

void EraserTool::showCircle(Host &host, QPoint at)
{
    QWidget *overlay = host.overlay();
    if (overlay && m_circleShown)
        overlay->update(circleRect(host));
    m_pos = at;
    m_circleShown = true;
    if (overlay)
        overlay->update(circleRect(host));
}

int EraserTool::diameter(Host &host) const
{
    return m_diameter > 0 ? m_diameter : diameterFor(host.canvas().Pen.Width);
}

void EraserTool::setDiameter(Host &host, int diameter)
{
    if (diameter == m_diameter)
        return;
    // The circle shown at the old size goes before it shows at the new one.
    if (m_circleShown && host.overlay())
        host.overlay()->update(circleRect(host));
    m_diameter = diameter;
    if (m_circleShown && host.overlay())
        host.overlay()->update(circleRect(host));
}

void EraserTool::Hover(Host &host, int x, int y)
{
    showCircle(host, QPoint(x, y));
}

void EraserTool::Leave(Host &host)
{
    if (m_circleShown && host.overlay())
        host.overlay()->update(circleRect(host));
    m_circleShown = false;
}

void EraserTool::PaintOver(Host &host, QPainter &painter, const QRect &area)
{
    if (!m_circleShown || !area.intersects(circleRect(host)))
        return;
    const QRect where = circleRect(host);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The circle is drawn once into a small picture that every later paint only copies:
    // stroking a round outline with soft edges costs many times as much as the copy.
    if (m_circle.isNull() || m_circle.deviceIndependentSize().toSize() != where.size() ||
        m_circle.devicePixelRatio() != ratio) {
        m_circle = QImage((QSizeF(where.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        m_circle.setDevicePixelRatio(ratio);
        m_circle.fill(Qt::transparent);
        QPainter p(&m_circle);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setBrush(Qt::NoBrush);
        const double r = diameter(host) / 2.0;
        const QPointF centre = QPointF(m_pos - where.topLeft());
        // Dark and light rings, so the circle shows on any picture.
        p.setPen(QPen(QColor(255, 255, 255, 200), 3));
        p.drawEllipse(centre, r, r);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawEllipse(centre, r, r);
    }
    painter.drawImage(where.topLeft(), m_circle);
}
