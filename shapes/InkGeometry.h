// The pure geometry of the eraser: the pixels its disc and its sweep cover, distances
// to segments, and cutting a stroke where the eraser passed, step by step.
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <utility>
#include <vector>

namespace InkGeometry {

// What stays of a stroke where a round eraser passed: each piece keeps the stroke's own
// points around its part (so its lines are drawn exactly as before) and the area it
// must not paint: what was erased before, the eraser's disc, and the rest of a segment
// it shares with the piece beside it.
struct StrokePiece {
    std::vector<QPoint> points;
    QRegion erased;
    // Where the piece's points begin among the stroke's (what goes with each point, such
    // as its width, goes with the piece).
    std::size_t first = 0;
};
// The disc the eraser covers, as pixels.
QRegion disc(QPointF centre, double radius);
// The pixels the eraser covers on its way from one place to another.
QRegion sweep(QPointF from, QPointF to, double radius);

// Squared distance from p to the segment a-b.
double segmentDistance2(QPointF a, QPointF b, QPointF p);
// Squared distance between the segments a-b and c-d (0 where they cross).
double segmentsDistance2(QPointF a, QPointF b, QPointF c, QPointF d);
// Whether a circle comes closer than `radius` to any of the polylines.
bool reaches(const std::vector<std::vector<QPoint>> &lines, QPointF centre, double radius);

// Cuts a stroke of the given points, erased area and pen width with the eraser;
// `touched` tells whether it took any ink, and only then are pieces returned.
std::vector<StrokePiece> cutStroke(const std::vector<QPoint> &points, const QRegion &erased, int penWidth,
                                   QPointF centre, double radius, bool &touched);
// The same for the eraser moved in a straight line from one place to another.
std::vector<StrokePiece> cutStroke(const std::vector<QPoint> &points, const QRegion &erased, int penWidth,
                                   QPointF from, QPointF to, double radius, bool &touched);
// The same with the eraser's sweep(from, to, radius) at hand, made once for every
// stroke the eraser meets on that way, and, if given, the stroke's boxes of runs of
// segments (UnitStroke::ChunkBoxes), so runs far from the eraser are passed over.
std::vector<StrokePiece> cutStroke(const std::vector<QPoint> &points, const QRegion &erased, int penWidth,
                                   QPointF from, QPointF to, double radius, const QRegion &hole, bool &touched,
                                   const std::vector<QRect> *chunks = nullptr);

// ---- the steps of cutStroke ----
// A place along a polyline is (segment - 1) + t, t in [0, 1] along that segment; a
// stretch is the part [first, second] of it (first >= second: none).
using Stretch = std::pair<double, double>;

// The point at a place along the polyline.
QPointF pointAlong(const std::vector<QPoint> &points, double at);
// The part of the segment a-b closer than `radius` to c, in t.
Stretch segmentNearPoint(QPointF a, QPointF b, QPointF c, double radius);
// The part of the segment a-b closer than `radius` to the eraser's path from one place
// to another: the two end discs and the band between them. The path's neighbourhood is
// convex, so this is one stretch.
Stretch segmentNearPath(QPointF a, QPointF b, QPointF from, QPointF to, double radius);
// Whether the line shows anywhere between two places along it, looked at pixel by pixel.
bool showsBetween(const std::vector<QPoint> &points, double from, double to, const QRegion &gone);
// The stretches of the polyline the eraser's path covers, in order, merged where they
// run over a vertex. `chunks` as for cutStroke.
std::vector<Stretch> stretchesUnder(const std::vector<QPoint> &points, QPointF from, QPointF to, double radius,
                                    const std::vector<QRect> *chunks = nullptr);
// The pieces around the stretches taken out: a piece runs from the middle of the gap
// before it to the middle of the gap after; the segment it shares there with its
// neighbour is the neighbour's beyond that point. A piece that would show nothing
// outside `gone` is left out.
std::vector<StrokePiece> piecesBetween(const std::vector<QPoint> &points, const std::vector<Stretch> &taken,
                                       const QRegion &gone, int penWidth);

} // namespace InkGeometry
