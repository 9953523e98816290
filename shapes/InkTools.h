// The eraser and the highlighter: tools that take ink away or lay see-through ink,
// with the highlighter's stroke kind and the pure geometry of cutting a stroke.
#pragma once

#include "Unit.h"
#include "scene/Host.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRegion>
#include <QSize>
#include <cstdint>
#include <unordered_set>
#include <vector>

struct sUnit;

// A freehand stroke of see-through marker ink: multiplied into what lies below, so
// dark text stays dark, or on a dark board only brightening it.
class UnitHighlight : public UnitStroke {
public:
    UnitHighlight();
    void Draw(Canvas &canvas) override;
    bool HitTest(int x, int y) const override;

    bool Lighten = false;
    // How wide the marker is for a pen of this width.
    static int widthFor(int penWidth) { return std::max(12, 4 * penWidth); }
};

namespace InkGeometry {

// What stays of a stroke where a round eraser passed: each piece keeps the stroke's own
// points around its part (so its lines are drawn exactly as before) and the area it
// must not paint: what was erased before, the eraser's disc, and the rest of a segment
// it shares with the piece beside it.
struct StrokePiece {
    std::vector<QPoint> points;
    QRegion erased;
};
// The disc the eraser covers, as pixels.
QRegion disc(QPointF centre, double radius);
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
// The pixels the eraser covers on its way from one place to another.
QRegion sweep(QPointF from, QPointF to, double radius);

// The lines a shape's outline is drawn along (a text shape has none: its box shows it).
std::vector<std::vector<QPoint>> outline(const Unit &shape);

// Whether a circle comes closer than `radius` to any of the polylines.
bool reaches(const std::vector<std::vector<QPoint>> &lines, QPointF centre, double radius);

} // namespace InkGeometry

// Drags a round eraser over the page: strokes are cut where it passes, shapes it
// touches go whole. The whole drag is one step of the page's history.
class EraserTool : public ToolHandler {
public:
    ~EraserTool() override;
    void Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Abandon(Host &host) override;
    void Hover(Host &host, int x, int y) override;
    void Leave(Host &host) override;
    void PaintOver(Host &host, QPainter &painter, const QRect &area) override;

    // The eraser's diameter for a pen of this width.
    static int diameterFor(int penWidth) { return std::max(16, 3 * penWidth); }

private:
    // Everything the eraser meets on its way from one place to the next.
    void eraseAt(Host &host, QPointF from, QPointF to);
    // The ring's items, oldest first, with their boxes. Only the eraser changes the ring
    // during its drag, and it keeps this list in step, so each step looks items up here
    // instead of walking a page of thousands; anything else that changes the ring, or a
    // new canvas size (the items scaled), makes it build the list again.
    struct Indexed {
        sUnit *node;
        QRect box; // empty: an item with no box (a text), looked at every time
    };
    void ensureIndex(Host &host);
    void itemsNear(const QRect &box, std::vector<Unit *> &out) const;
    std::vector<Indexed> m_index;
    std::vector<Indexed> m_spare; // room the list is rebuilt in after a step, kept for the next
    const UnitLink *m_indexRing = nullptr;
    std::uint64_t m_indexChanges = 0;
    QSize m_indexCanvas;
    void showCircle(Host &host, QPoint at);
    // Records what the drag took and made so far as one undo step.
    void recordSoFar(Host &host);
    QRect circleRect(Host &host) const;

    bool m_active = false;
    // The ring as it was at the press, oldest first: where each item taken out sat.
    std::vector<Unit *> m_before;
    // Items of the ring at the press that this drag took out; the drag owns them.
    std::vector<Unit *> m_taken;
    // Pieces this drag made that are still in the ring.
    std::unordered_set<Unit *> m_pieces;
    QPoint m_pos;
    bool m_circleShown = false;
    QImage m_circle; // the circle as painted over the window, for its diameter and scale
};

// The highlighter: a wide marker stroke, shown as it is drawn and an item at the release.
class HighlighterTool : public ToolHandler {
public:
    void Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Abandon(Host &host) override;

private:
    UnitHighlight *m_stroke = nullptr;
};
