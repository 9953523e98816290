// The eraser and highlighter tools, the highlighter's stroke and the geometry the
// eraser cuts strokes and tests shapes with.
#include "InkTools.h"
#include "ShapeTools.h"

#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <QLineEdit>
#include <QPolygonF>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Squared distance from p to the segment a-b.
double segmentDistance2(QPointF a, QPointF b, QPointF p)
{
    const QPointF u = b - a, v = p - a;
    const double len2 = QPointF::dotProduct(u, u);
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(u, v) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = v - t * u;
    return QPointF::dotProduct(d, d);
}

double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// Squared distance between the segments a-b and c-d (0 where they cross).
double segmentsDistance2(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0;
    return std::min({segmentDistance2(c, d, a), segmentDistance2(c, d, b), segmentDistance2(a, b, c),
                     segmentDistance2(a, b, d)});
}

std::vector<Unit *> oldestFirst(const UnitLink &ring)
{
    std::vector<Unit *> items;
    items.reserve(std::size_t(ring.Count()));
    if (const sUnit *p = ring.Head) {
        do {
            p = p->Prev;
            items.push_back(p->Shape);
        } while (p != ring.Head);
    }
    return items;
}

// A stroke of the same kind and ink along other points, painting nothing in erased.
UnitStroke *sameInk(const UnitStroke &stroke, std::vector<QPoint> points, const QRegion &erased)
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
    piece->SetPoints(std::move(points));
    piece->Finish();
    piece->Erased = erased;
    return piece;
}

} // namespace

// ---- the marker stroke ----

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

// ---- geometry ----

namespace InkGeometry {

QRegion disc(QPointF c, double radius)
{
    // Row by row, the pixels whose centres lie inside the circle (Qt's own ellipse
    // region takes in pixels beyond it).
    std::vector<QRect> rows;
    for (int y = int(std::floor(c.y() - radius)); y <= int(std::ceil(c.y() + radius)); ++y) {
        const double dy = y + 0.5 - c.y();
        const double half2 = radius * radius - dy * dy;
        if (half2 <= 0)
            continue;
        const double half = std::sqrt(half2);
        const int left = int(std::ceil(c.x() - half - 0.5)), right = int(std::floor(c.x() + half - 0.5));
        if (left <= right)
            rows.emplace_back(QPoint(left, y), QPoint(right, y));
    }
    QRegion region;
    region.setRects(rows.data(), int(rows.size()));
    return region;
}

QRegion sweep(QPointF from, QPointF to, double radius)
{
    QRegion region = disc(from, radius);
    if (from == to)
        return region;
    region += disc(to, radius);
    const QPointF u = to - from;
    const QPointF normal = QPointF(-u.y(), u.x()) / std::hypot(u.x(), u.y()) * radius;
    region += QRegion(QPolygonF{from + normal, to + normal, to - normal, from - normal}.toPolygon());
    return region;
}

std::vector<StrokePiece> cutStroke(const std::vector<QPoint> &points, const QRegion &erased, int penWidth,
                                   QPointF c, double radius, bool &touched)
{
    return cutStroke(points, erased, penWidth, c, c, radius, touched);
}

std::vector<StrokePiece> cutStroke(const std::vector<QPoint> &points, const QRegion &erased, int penWidth,
                                   QPointF pathFrom, QPointF pathTo, double radius, bool &touched)
{
    return cutStroke(points, erased, penWidth, pathFrom, pathTo, radius, sweep(pathFrom, pathTo, radius), touched);
}

std::vector<StrokePiece> cutStroke(const std::vector<QPoint> &points, const QRegion &erased, int penWidth,
                                   QPointF pathFrom, QPointF pathTo, double radius, const QRegion &hole,
                                   bool &touched, const std::vector<QRect> *chunks)
{
    touched = false;
    std::vector<StrokePiece> pieces;
    const std::size_t n = points.size();
    if (n < 2)
        return pieces;
    const int w = std::max(1, penWidth);
    const double reach = radius + w / 2.0;
    // Whether segment i stays further than rad from the eraser's path along x or y
    // alone: a cheap test that spares the exact one on all but the few segments near.
    // A pixel of margin keeps rounding from ever deciding it.
    const double pathLeft = std::min(pathFrom.x(), pathTo.x()), pathRight = std::max(pathFrom.x(), pathTo.x());
    const double pathTop = std::min(pathFrom.y(), pathTo.y()), pathBottom = std::max(pathFrom.y(), pathTo.y());
    const auto farFromPath = [&](std::size_t i, double rad) {
        const QPoint &a = points[i - 1], &b = points[i];
        const double m = rad + 1;
        return std::min(a.x(), b.x()) > pathRight + m || std::max(a.x(), b.x()) < pathLeft - m ||
               std::min(a.y(), b.y()) > pathBottom + m || std::max(a.y(), b.y()) < pathTop - m;
    };
    // The same for a whole run of segments by its points' box.
    constexpr std::size_t kRun = UnitStroke::kChunkSegments;
    if (chunks && chunks->size() != (n - 2) / kRun + 1)
        chunks = nullptr;
    const auto runFar = [&](std::size_t run, double rad) {
        const QRect &b = (*chunks)[run];
        const double m = rad + 1;
        return b.left() > pathRight + m || b.right() < pathLeft - m || b.top() > pathBottom + m ||
               b.bottom() < pathTop - m;
    };
    // Calls f with each segment, in order, but those of runs far from the path; stops at
    // the first for which f says so.
    const auto anySegment = [&](double rad, const auto &f) {
        for (std::size_t i = 1; i < n;) {
            const std::size_t run = (i - 1) / kRun;
            if (chunks && (i - 1) % kRun == 0 && runFar(run, rad)) {
                i += kRun;
                continue;
            }
            if (f(i))
                return true;
            ++i;
        }
        return false;
    };
    const bool near = anySegment(reach, [&](std::size_t i) {
        return !farFromPath(i, reach) && segmentsDistance2(points[i - 1], points[i], pathFrom, pathTo) < reach * reach;
    });
    if (!near)
        return pieces;
    const auto at = [&](double T) {
        const std::size_t j = std::min(n - 1, std::size_t(std::floor(T)) + 1);
        const double t = T - double(j - 1);
        return QPointF(points[j - 1]) + t * QPointF(points[j] - points[j - 1]);
    };
    // Whether the line shows anywhere between two places along it, looked at pixel by pixel.
    const auto showsBetween = [&](double from, double to, const QRegion &gone) {
        for (std::size_t j = std::size_t(std::floor(from)) + 1; j < n && double(j - 1) < to; ++j) {
            const double lo = std::max(from, double(j - 1)), hi = std::min(to, double(j));
            const double len = std::hypot(points[j].x() - points[j - 1].x(), points[j].y() - points[j - 1].y());
            const int steps = std::max(1, int(std::ceil((hi - lo) * len)));
            for (int k = 0; k <= steps; ++k)
                if (!gone.contains(at(lo + (hi - lo) * k / steps).toPoint()))
                    return true;
        }
        return false;
    };

    // The part [s, e] of segment i closer than rad to a point (s >= e: none).
    const auto nearPoint = [&](std::size_t i, QPointF c, double rad) {
        const QPointF a = points[i - 1], b = points[i];
        const QPointF u = b - a, d = a - c;
        const double A = QPointF::dotProduct(u, u), B = 2 * QPointF::dotProduct(u, d);
        const double C = QPointF::dotProduct(d, d) - rad * rad;
        double s = 1, e = 0;
        if (A == 0) {
            if (C < 0)
                s = 0, e = 1;
        } else if (const double disc2 = B * B - 4 * A * C; disc2 > 0) {
            const double root = std::sqrt(disc2);
            s = std::max(0.0, (-B - root) / (2 * A));
            e = std::min(1.0, (-B + root) / (2 * A));
        }
        return std::make_pair(s, e);
    };
    // The part of segment i closer than rad to the eraser's path: the two end discs and
    // the band between them. The path's neighbourhood is convex, so this is one stretch.
    const double pathLength = std::hypot(pathTo.x() - pathFrom.x(), pathTo.y() - pathFrom.y());
    const auto inside = [&](std::size_t i, double rad) {
        // Plain variables, not a structured binding: the lambdas below capture them.
        const auto aroundStart = nearPoint(i, pathFrom, rad);
        double s = aroundStart.first, e = aroundStart.second;
        if (pathLength > 0) {
            const auto [s2, e2] = nearPoint(i, pathTo, rad);
            const auto widen = [&](double a0, double a1) {
                if (a0 >= a1)
                    return;
                if (s >= e)
                    s = a0, e = a1;
                else
                    s = std::min(s, a0), e = std::max(e, a1);
            };
            widen(s2, e2);
            // The band: 0 < along < length and |across| < rad, each linear in t.
            const QPointF dir = (pathTo - pathFrom) / pathLength, normal(-dir.y(), dir.x());
            const QPointF a = points[i - 1], u = QPointF(points[i]) - a;
            double lo = 0, hi = 1;
            const auto limit = [&](double base, double slope, double min, double max) {
                if (slope == 0) {
                    if (base <= min || base >= max)
                        lo = 1, hi = 0;
                    return;
                }
                double t0 = (min - base) / slope, t1 = (max - base) / slope;
                if (t0 > t1)
                    std::swap(t0, t1);
                lo = std::max(lo, t0);
                hi = std::min(hi, t1);
            };
            limit(QPointF::dotProduct(dir, a - pathFrom), QPointF::dotProduct(dir, u), 0, pathLength);
            limit(QPointF::dotProduct(normal, a - pathFrom), QPointF::dotProduct(normal, u), -rad, rad);
            widen(lo, hi);
        }
        return std::make_pair(s, e);
    };
    // Along the line, a point is (segment - 1) + t for t in [0, 1]: the stretches the
    // disc covers, merged where they run over a vertex.
    std::vector<std::pair<double, double>> gone;
    anySegment(radius, [&](std::size_t i) {
        if (farFromPath(i, radius))
            return false;
        const auto [s, e] = inside(i, radius);
        if (s >= e)
            return false;
        const double from = double(i - 1) + s, to = double(i - 1) + e;
        if (!gone.empty() && from <= gone.back().second + 1e-9)
            gone.back().second = to;
        else
            gone.emplace_back(from, to);
        return false;
    });
    // Ink the stroke still shows within the eraser's reach: only then is anything taken.
    if (!erased.isEmpty()) {
        const bool shows = anySegment(reach, [&](std::size_t j) {
            if (farFromPath(j, reach))
                return false;
            const auto [s, e] = inside(j, reach);
            return s < e && showsBetween(double(j - 1) + s, double(j - 1) + e, erased);
        });
        if (!shows)
            return pieces;
    }
    touched = true;

    const double last = double(n - 1);
    const double pad = w / 2.0 + 2;
    // The part of the segment holding `from` between two places along the line, as wide
    // as the ink, reaching past a vertex end by the round end's size.
    const auto band = [&](double from, double to) {
        const std::size_t j = std::min(n - 1, std::size_t(std::floor(from)) + 1);
        const QPointF a = points[j - 1], b = points[j];
        const QPointF u = b - a;
        const double len = std::hypot(u.x(), u.y());
        const QPointF dir = len > 0 ? u / len : QPointF(1, 0);
        const QPointF normal(-dir.y(), dir.x());
        const QPointF p0 = at(from) - (from == double(j - 1) ? dir * pad : QPointF());
        const QPointF p1 = at(to) + (to == double(j) ? dir * pad : QPointF());
        const QPolygonF quad{p0 + normal * pad, p1 + normal * pad, p1 - normal * pad, p0 - normal * pad};
        return QRegion(quad.toPolygon());
    };
    const QRegion goneNow = erased.united(hole);
    double start = 0, startEdge = 0;
    // A piece runs from the middle of the gap before it to the middle of the gap after;
    // the segment it shares there with its neighbour is the neighbour's beyond that point.
    const auto addPiece = [&](double end, double endEdge) {
        if (end - start <= 1e-6 || !showsBetween(start, end, goneNow))
            return;
        const std::size_t lo = std::size_t(std::floor(startEdge)), hi = std::size_t(std::ceil(endEdge));
        StrokePiece piece;
        piece.points.assign(points.begin() + std::ptrdiff_t(lo), points.begin() + std::ptrdiff_t(std::max(hi, lo + 1)) + 1);
        piece.erased = goneNow;
        if (startEdge > double(lo))
            piece.erased += band(double(lo), startEdge);
        if (endEdge < double(hi))
            piece.erased += band(endEdge, double(hi));
        pieces.push_back(std::move(piece));
    };
    for (const auto &g : gone) {
        const double middle = (g.first + g.second) / 2;
        addPiece(g.first, middle);
        start = g.second;
        startEdge = middle;
    }
    addPiece(last, last);
    return pieces;
}

std::vector<std::vector<QPoint>> outline(const Unit &shape)
{
    const QPoint p1(shape.X1, shape.Y1), p2(shape.X2, shape.Y2);
    if (dynamic_cast<const UnitRect *>(&shape)) {
        const QPoint q1(shape.X2, shape.Y1), q2(shape.X1, shape.Y2);
        return {{p1, q1, p2, q2, p1}};
    }
    if (dynamic_cast<const UnitCecle *>(&shape)) {
        const QPointF centre = QPointF(p1 + p2) / 2;
        const double rx = std::abs(shape.X2 - shape.X1) / 2.0, ry = std::abs(shape.Y2 - shape.Y1) / 2.0;
        std::vector<QPoint> ring;
        constexpr int kSteps = 72;
        for (int i = 0; i <= kSteps; ++i) {
            const double a = 2 * M_PI * i / kSteps;
            ring.push_back((centre + QPointF(rx * std::cos(a), ry * std::sin(a))).toPoint());
        }
        return {ring};
    }
    if (auto *arrow = dynamic_cast<const Unittop *>(&shape)) {
        const TPoint a = arrow->BarbA(), b = arrow->BarbB();
        return {{p1, p2, QPoint(a.x, a.y)}, {p2, QPoint(b.x, b.y)}};
    }
    if (auto *stroke = dynamic_cast<const UnitStroke *>(&shape))
        return {stroke->Points()};
    if (dynamic_cast<const UnitText *>(&shape))
        return {};
    return {{p1, p2}}; // a line or a closing segment
}

bool reaches(const std::vector<std::vector<QPoint>> &lines, QPointF centre, double radius)
{
    const double r2 = radius * radius;
    for (const std::vector<QPoint> &line : lines) {
        if (line.size() == 1 && segmentDistance2(line[0], line[0], centre) < r2)
            return true;
        for (std::size_t i = 1; i < line.size(); ++i)
            if (segmentDistance2(line[i - 1], line[i], centre) < r2)
                return true;
    }
    return false;
}

} // namespace InkGeometry

// ---- the eraser ----

EraserTool::~EraserTool()
{
    for (Unit *u : m_taken)
        delete u;
}

void EraserTool::Press(Host &host, int x, int y)
{
    Abandon(host);
    host.Pressed = true;
    m_active = true;
    m_before = oldestFirst(*host.Shapes);
    showCircle(host, QPoint(x, y));
    eraseAt(host, QPointF(x, y), QPointF(x, y));
    host.scene().Repaint([this](const QRect &box, std::vector<Unit *> &out) { itemsNear(box, out); });
}

void EraserTool::Move(Host &host, TShiftState, int x, int y)
{
    if (!m_active)
        return;
    showCircle(host, QPoint(x, y));
    // A quick drag jumps between events: the eraser takes everything along the way.
    eraseAt(host, QPointF(host.LastX, host.LastY), QPointF(x, y));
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
        m_before = oldestFirst(ring);
    }
    ensureIndex(host);
    const double radius = diameterFor(host.canvas().Pen.Width) / 2.0;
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
    struct Replaced {
        std::size_t at;
        std::vector<Indexed> with;
    };
    std::vector<Replaced> replaced;
    // The eraser's sweep, made once for every stroke it meets.
    QRegion swept;
    bool holeOwed = false;
    for (auto k = near.rbegin(); k != near.rend(); ++k) {
        const std::size_t at = *k;
        sUnit *node = m_index[at].node;
        Unit *u = node->Shape;
        const double inkReach = radius + std::max(1, u->Pen.Width) / 2.0;
        std::vector<Unit *> pieces;
        if (auto *stroke = dynamic_cast<UnitStroke *>(u)) {
            bool touched = false;
            if (swept.isEmpty())
                swept = InkGeometry::sweep(from, c, radius);
            auto kept = InkGeometry::cutStroke(stroke->Points(), stroke->Erased, u->Pen.Width, from, c, radius,
                                               swept, touched, &stroke->ChunkBoxes());
            if (!touched)
                continue;
            for (InkGeometry::StrokePiece &piece : kept)
                pieces.push_back(sameInk(*stroke, std::move(piece.points), piece.erased));
            // Only pixels under the eraser change: the pieces paint exactly what the
            // stroke painted everywhere else. A stroke with no piece left may still have
            // had ink beside its line, past the eraser's edge.
            if (!holeOwed) {
                scene.Dirty += swept;
                holeOwed = true;
            }
            if (pieces.empty())
                scene.Dirty += u->Bounds();
        } else if (auto *text = dynamic_cast<UnitText *>(u)) {
            if (!text->Box || text->Box->isHidden() || !box.intersects(text->Box->geometry()))
                continue;
        } else {
            bool hit = false;
            for (const std::vector<QPoint> &line : InkGeometry::outline(*u))
                for (std::size_t j = 0; j < line.size() && !hit; ++j)
                    hit = segmentsDistance2(line[j == 0 ? 0 : j - 1], line[j], from, c) < inkReach * inkReach;
            if (!hit)
                continue;
            scene.Dirty += u->Bounds();
        }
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
    if (replaced.empty())
        return;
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
    const std::vector<Unit *> now = oldestFirst(*host.Shapes);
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
    const int d = diameterFor(host.canvas().Pen.Width);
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
    if (!m_circleShown || host.Tool != ToolEraser || !area.intersects(circleRect(host)))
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
        const double r = diameterFor(host.canvas().Pen.Width) / 2.0;
        const QPointF centre = QPointF(m_pos - where.topLeft());
        // Dark and light rings, so the circle shows on any picture.
        p.setPen(QPen(QColor(255, 255, 255, 200), 3));
        p.drawEllipse(centre, r, r);
        p.setPen(QPen(QColor(40, 40, 40), 1));
        p.drawEllipse(centre, r, r);
    }
    painter.drawImage(where.topLeft(), m_circle);
}

// ---- the highlighter ----

void HighlighterTool::Press(Host &host, int x, int y)
{
    Abandon(host);
    host.Pressed = true;
    Scene &scene = host.scene();
    // Anything still owed is painted first, so no later repaint wipes the marker.
    scene.Repaint();
    RasterCanvas &canvas = host.canvas();
    m_stroke = new UnitHighlight;
    m_stroke->Pen = canvas.Pen;
    m_stroke->Pen.Width = UnitHighlight::widthFor(canvas.Pen.Width);
    m_stroke->Lighten = scene.onBoard() && scene.page().fill == clBlack;
    m_stroke->AddPoint(x, y);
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
