// The eraser's geometry: discs and sweeps as pixels, distances to segments, and the
// steps that cut a stroke where the eraser passed. No widgets, no canvas.
#include "InkGeometry.h"
#include "Unit.h"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

namespace InkGeometry {

namespace {

// Twice the signed area of the triangle the two vectors span. Only its sign is used here: it tells
// on which side of a the vector b lies.
double cross(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

// The segments of a stroke near the eraser's path. Whether segment i stays further than
// rad from the path along x or y alone is a cheap test that spares the exact one on all
// but the few segments near; a pixel of margin keeps rounding from ever deciding it.
// With the stroke's boxes of runs of segments, whole runs far from the path are skipped.
class SegmentWalk {
public:
    // `points` holds two points at least.
    SegmentWalk(const std::vector<QPoint> &points, QPointF from, QPointF to, const std::vector<QRect> *chunks)
        : m_points(points), m_left(std::min(from.x(), to.x())), m_right(std::max(from.x(), to.x())),
          m_top(std::min(from.y(), to.y())), m_bottom(std::max(from.y(), to.y())),
          m_chunks(chunks && chunks->size() == (points.size() - 2) / kRun + 1 ? chunks : nullptr)
    {
    }

    // Segment i joins points[i - 1] to points[i], so i starts at 1. False means only "perhaps
    // near", and callers then run the exact test.
    bool far(std::size_t i, double rad) const
    {
        const QPoint &a = m_points[i - 1], &b = m_points[i];
        const double m = rad + 1;
        return std::min(a.x(), b.x()) > m_right + m || std::max(a.x(), b.x()) < m_left - m ||
               std::min(a.y(), b.y()) > m_bottom + m || std::max(a.y(), b.y()) < m_top - m;
    }

    // Calls f with each segment, in order, but those of runs far from the path; stops at
    // the first for which f says so.
    template <typename F>
    bool any(double rad, const F &f) const
    {
        const std::size_t n = m_points.size();
        // The step is left out of the loop head because a skipped run advances by kRun and a
        // visited segment by one. A last, shorter run may carry i past n, which simply ends the
        // loop.
        for (std::size_t i = 1; i < n;) {
            // A run is tested only at its first segment: box r stands for segments r * kRun + 1 to
            // (r + 1) * kRun.
            if (m_chunks && (i - 1) % kRun == 0 && runFar((i - 1) / kRun, rad)) {
                i += kRun;
                continue;
            }
            if (f(i))
                return true;
            ++i;
        }
        return false;
    }

private:
    // Must be the run length the stroke's boxes were built with, or a box would be taken for the
    // wrong segments.
    static constexpr std::size_t kRun = UnitStroke::kChunkSegments;

    bool runFar(std::size_t run, double rad) const
    {
        const QRect &b = (*m_chunks)[run];
        const double m = rad + 1;
        return b.left() > m_right + m || b.right() < m_left - m || b.top() > m_bottom + m || b.bottom() < m_top - m;
    }

    // Held by reference, so the points, like the boxes below, must outlive the walk and stay
    // unchanged during it.
    const std::vector<QPoint> &m_points;
    const double m_left, m_right, m_top, m_bottom;
    // Null when no boxes were given or their number does not fit the number of points; each
    // segment is then looked at singly.
    const std::vector<QRect> *m_chunks;
};

std::vector<Stretch> stretchesUnder(const SegmentWalk &walk, const std::vector<QPoint> &points, QPointF from,
                                    QPointF to, double radius)
{
    std::vector<Stretch> taken;
    // The callback returns false throughout, so the walk never stops early and stretches come out
    // in order along the line.
    walk.any(radius, [&](std::size_t i) {
        if (walk.far(i, radius))
            return false;
        const auto [s, e] = segmentNearPath(points[i - 1], points[i], from, to, radius);
        if (s >= e)
            return false;
        const double first = double(i - 1) + s, second = double(i - 1) + e;
        // A stretch that begins where the last one ended continues it across the vertex. Segment 3
        // covered over t 0.25 to 1 gives 2.25 to 3, segment 4 over 0 to 0.5 gives 3 to 3.5, and
        // together they make 2.25 to 3.5. The tiny tolerance absorbs rounding.
        if (!taken.empty() && first <= taken.back().second + 1e-9)
            taken.back().second = second;
        else
            taken.emplace_back(first, second);
        return false;
    });
    return taken;
}

} // namespace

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
        // Pixel x has its centre at x + 0.5, hence the half taken off both ends. For centre (0, 0)
        // and radius 1, row 0 has half = 0.866, so left = -1 and right = 0; with row -1 that makes
        // a disc of 2 by 2 pixels.
        const int left = int(std::ceil(c.x() - half - 0.5)), right = int(std::floor(c.x() + half - 0.5));
        if (left <= right)
            rows.emplace_back(QPoint(left, y), QPoint(right, y));
    }
    QRegion region;
    // setRects needs rectangles sorted from top to bottom that do not overlap; one rectangle per
    // row, with y rising, meets that.
    region.setRects(rows.data(), int(rows.size()));
    return region;
}

QRegion sweep(QPointF from, QPointF to, double radius)
{
    QRegion region = disc(from, radius);
    // Also keeps a path of no length away from the division by its length below.
    if (from == to)
        return region;
    region += disc(to, radius);
    const QPointF u = to - from;
    const QPointF normal = QPointF(-u.y(), u.x()) / std::hypot(u.x(), u.y()) * radius;
    // The rectangle between the two discs, 2 * radius wide. From (0, 0) to (10, 0) with radius 3
    // the normal is (0, 3) and the corners are (0, 3), (10, 3), (10, -3) and (0, -3).
    region += QRegion(QPolygonF{from + normal, to + normal, to - normal, from - normal}.toPolygon());
    return region;
}

double segmentDistance2(QPointF a, QPointF b, QPointF p)
{
    const QPointF u = b - a, v = p - a;
    const double len2 = QPointF::dotProduct(u, u);
    // Clamping t makes an end point the nearest place when p lies beyond it. A segment of no
    // length counts as the point a.
    const double t = len2 > 0 ? std::clamp(QPointF::dotProduct(u, v) / len2, 0.0, 1.0) : 0.0;
    const QPointF d = v - t * u;
    return QPointF::dotProduct(d, d);
}

double segmentsDistance2(QPointF a, QPointF b, QPointF c, QPointF d)
{
    const double d1 = cross(b - a, c - a), d2 = cross(b - a, d - a);
    const double d3 = cross(d - c, a - c), d4 = cross(d - c, b - c);
    // Only a true crossing, with the ends of each segment strictly on opposite sides of the other,
    // is settled here. Segments that merely touch or overlap have an end lying on the other one,
    // so the minimum below gives 0 for them as well.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0;
    return std::min({segmentDistance2(c, d, a), segmentDistance2(c, d, b), segmentDistance2(a, b, c),
                     segmentDistance2(a, b, d)});
}

bool reaches(const std::vector<std::vector<QPoint>> &lines, QPointF centre, double radius)
{
    const double r2 = radius * radius;
    for (const std::vector<QPoint> &line : lines) {
        // A line of one point has no segment for the loop below, so it is measured as a segment of
        // no length.
        if (line.size() == 1 && segmentDistance2(line[0], line[0], centre) < r2)
            return true;
        for (std::size_t i = 1; i < line.size(); ++i)
            if (segmentDistance2(line[i - 1], line[i], centre) < r2)
                return true;
    }
    return false;
}

QPointF pointAlong(const std::vector<QPoint> &points, double at)
{
    // Needs two points at least and a place not below 0. The clamp serves the very end: with 3
    // points, place 2 gives j = 2 and t = 1, the last point, instead of an index past it.
    const std::size_t j = std::min(points.size() - 1, std::size_t(std::floor(at)) + 1);
    const double t = at - double(j - 1);
    return QPointF(points[j - 1]) + t * QPointF(points[j] - points[j - 1]);
}

Stretch segmentNearPoint(QPointF a, QPointF b, QPointF c, double rad)
{
    const QPointF u = b - a, d = a - c;
    // Solves |d + t * u| = rad for t as A t² + B t + C = 0; the part between the roots is inside
    // the circle. From (0, 0) to (10, 0) with c = (5, 0) and rad 2: A = 100, B = -100, C = 21, so
    // t runs from 0.3 to 0.7.
    const double A = QPointF::dotProduct(u, u), B = 2 * QPointF::dotProduct(u, d);
    const double C = QPointF::dotProduct(d, d) - rad * rad;
    // Starts as an empty stretch, which stays when the circle is missed or only touched. Roots
    // outside 0 to 1 also leave s >= e after the clamping.
    double s = 1, e = 0;
    if (A == 0) {
        if (C < 0)
            s = 0, e = 1;
    } else if (const double disc2 = B * B - 4 * A * C; disc2 > 0) {
        const double root = std::sqrt(disc2);
        s = std::max(0.0, (-B - root) / (2 * A));
        e = std::min(1.0, (-B + root) / (2 * A));
    }
    return {s, e};
}

Stretch segmentNearPath(QPointF a, QPointF b, QPointF pathFrom, QPointF pathTo, double rad)
{
    // Plain variables, not a structured binding: the lambdas below capture them.
    const Stretch aroundStart = segmentNearPoint(a, b, pathFrom, rad);
    double s = aroundStart.first, e = aroundStart.second;
    const double pathLength = std::hypot(pathTo.x() - pathFrom.x(), pathTo.y() - pathFrom.y());
    // A path of no length is just its start disc, and has no direction to divide out below.
    if (pathLength <= 0)
        return {s, e};
    // Taking the outermost ends is right only because the covered part is one stretch; an empty
    // one must not take part, or its 1 and 0 would spread the result.
    const auto widen = [&](double a0, double a1) {
        if (a0 >= a1)
            return;
        if (s >= e)
            s = a0, e = a1;
        else
            s = std::min(s, a0), e = std::max(e, a1);
    };
    const auto [s2, e2] = segmentNearPoint(a, b, pathTo, rad);
    widen(s2, e2);
    // The band: 0 < along < length and |across| < rad, each linear in t.
    const QPointF dir = (pathTo - pathFrom) / pathLength, normal(-dir.y(), dir.x());
    const QPointF u = b - a;
    double lo = 0, hi = 1;
    const auto limit = [&](double base, double slope, double min, double max) {
        // The segment runs parallel to this pair of limits, so it is inside them along its whole
        // length or nowhere.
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
    // For a path from (0, 0) to (10, 0), rad 2 and a segment from (5, -10) to (5, 10), the base is
    // -10 and the slope 20, so t is limited to 0.4 to 0.6.
    limit(QPointF::dotProduct(normal, a - pathFrom), QPointF::dotProduct(normal, u), -rad, rad);
    widen(lo, hi);
    return {s, e};
}

bool showsBetween(const std::vector<QPoint> &points, double from, double to, const QRegion &gone)
{
    const std::size_t n = points.size();
    for (std::size_t j = std::size_t(std::floor(from)) + 1; j < n && double(j - 1) < to; ++j) {
        const double lo = std::max(from, double(j - 1)), hi = std::min(to, double(j));
        const double len = std::hypot(points[j].x() - points[j - 1].x(), points[j].y() - points[j - 1].y());
        // Samples lie at most about a pixel apart, both ends included; half of a segment 10 pixels
        // long gets 5 steps and 6 samples. Only the middle line is sampled, not the width of the
        // ink.
        const int steps = std::max(1, int(std::ceil((hi - lo) * len)));
        for (int k = 0; k <= steps; ++k)
            if (!gone.contains(pointAlong(points, lo + (hi - lo) * k / steps).toPoint()))
                return true;
    }
    return false;
}

std::vector<Stretch> stretchesUnder(const std::vector<QPoint> &points, QPointF from, QPointF to, double radius,
                                    const std::vector<QRect> *chunks)
{
    // SegmentWalk relies on this: with fewer points its unsigned size() - 2 would wrap around.
    if (points.size() < 2)
        return {};
    return stretchesUnder(SegmentWalk(points, from, to, chunks), points, from, to, radius);
}

std::vector<StrokePiece> piecesBetween(const std::vector<QPoint> &points, const std::vector<Stretch> &taken,
                                       const QRegion &gone, int penWidth)
{
    std::vector<StrokePiece> pieces;
    const std::size_t n = points.size();
    if (n < 2)
        return pieces;
    const double last = double(n - 1);
    // Half the ink's width and two pixels to spare: a pen of 6 gives 5.
    const double pad = std::max(1, penWidth) / 2.0 + 2;
    // The part of the segment holding `from` between two places along the line, as wide
    // as the ink, reaching past a vertex end by the round end's size.
    const auto band = [&](double from, double to) {
        const std::size_t j = std::min(n - 1, std::size_t(std::floor(from)) + 1);
        const QPointF a = points[j - 1], b = points[j];
        const QPointF u = b - a;
        const double len = std::hypot(u.x(), u.y());
        const QPointF dir = len > 0 ? u / len : QPointF(1, 0);
        const QPointF normal(-dir.y(), dir.x());
        // Only an end at a vertex is lengthened, to cover the round end there. The end in the
        // middle of the gap stays put, so the band does not reach into the piece's own side.
        const QPointF p0 = pointAlong(points, from) - (from == double(j - 1) ? dir * pad : QPointF());
        const QPointF p1 = pointAlong(points, to) + (to == double(j) ? dir * pad : QPointF());
        const QPolygonF quad{p0 + normal * pad, p1 + normal * pad, p1 - normal * pad, p0 - normal * pad};
        return QRegion(quad.toPolygon());
    };
    // start is where the line comes out from under the eraser, startEdge the middle of the gap
    // before it. The first decides whether a piece shows, the second which points it takes.
    double start = 0, startEdge = 0;
    const auto addPiece = [&](double end, double endEdge) {
        // A stretch beginning at the stroke's start, or ending at its end, leaves a part of no
        // length there, which makes no piece.
        if (end - start <= 1e-6 || !showsBetween(points, start, end, gone))
            return;
        // Rounded outwards to whole vertices. With 5 points and 1.25 to 1.75 taken, the middle is
        // 1.5: the first piece gets points 0 to 2 and bars 1.5 to 2, the second gets points 1 to 4
        // and bars 1 to 1.5.
        const std::size_t lo = std::size_t(std::floor(startEdge)), hi = std::size_t(std::ceil(endEdge));
        StrokePiece piece;
        piece.points.assign(points.begin() + std::ptrdiff_t(lo), points.begin() + std::ptrdiff_t(std::max(hi, lo + 1)) + 1);
        piece.erased = gone;
        piece.first = lo;
        if (startEdge > double(lo))
            piece.erased += band(double(lo), startEdge);
        if (endEdge < double(hi))
            piece.erased += band(endEdge, double(hi));
        pieces.push_back(std::move(piece));
    };
    for (const Stretch &g : taken) {
        const double middle = (g.first + g.second) / 2;
        addPiece(g.first, middle);
        start = g.second;
        startEdge = middle;
    }
    // With nothing taken this yields the whole stroke as one piece, changed only in its erased
    // area.
    addPiece(last, last);
    return pieces;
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
    // Set before the early returns, so each of them reports an untouched stroke. An empty result
    // with touched true means that nothing of the stroke is left to show.
    touched = false;
    if (points.size() < 2)
        return {};
    const double reach = radius + std::max(1, penWidth) / 2.0;
    const SegmentWalk walk(points, pathFrom, pathTo, chunks);
    // The ink's edge, not its line, must come within the eraser's reach.
    const bool near = walk.any(reach, [&](std::size_t i) {
        return !walk.far(i, reach) && segmentsDistance2(points[i - 1], points[i], pathFrom, pathTo) < reach * reach;
    });
    if (!near)
        return {};
    const std::vector<Stretch> taken = stretchesUnder(walk, points, pathFrom, pathTo, radius);
    // Ink the stroke still shows within the eraser's reach: only then is anything taken.
    if (!erased.isEmpty()) {
        // Without this, passing again over a place already rubbed out would count as touching the
        // stroke.
        const bool shows = walk.any(reach, [&](std::size_t j) {
            if (walk.far(j, reach))
                return false;
            const auto [s, e] = segmentNearPath(points[j - 1], points[j], pathFrom, pathTo, reach);
            return s < e && showsBetween(points, double(j - 1) + s, double(j - 1) + e, erased);
        });
        if (!shows)
            return {};
    }
    touched = true;
    return piecesBetween(points, taken, erased.united(hole), penWidth);
}

} // namespace InkGeometry
