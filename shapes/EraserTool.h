// The eraser: a round disc dragged over the page that cuts strokes and takes the
// shapes it touches, all of one drag one step of the page's history.
#pragma once

#include "scene/Host.h"

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSize>
#include <algorithm>
#include <cstdint>
#include <unordered_set>
#include <vector>

class Scene;
class Unit;
class UnitLink;
struct sUnit;

// Drags a round eraser over the page: strokes are cut where it passes, shapes it
// touches go whole. The whole drag is one step of the page's history.
class EraserTool : public ToolHandler {
public:
    ~EraserTool() override;
    bool Press(Host &host, int x, int y) override;
    void Move(Host &host, TShiftState shift, int x, int y) override;
    void Release(Host &host, int x, int y) override;
    void Abandon(Host &host) override;
    void Hover(Host &host, int x, int y) override;
    void Leave(Host &host) override;
    void PaintOver(Host &host, QPainter &painter, const QRect &area) override;

    // The eraser's diameter for a pen of this width.
    static int diameterFor(int penWidth) { return std::max(16, 3 * penWidth); }
    // A disc of its own size (a palm's) instead of the pen's, which may change during the
    // drag; such an eraser goes its own way, not the window's pointer's. 0: the pen's.
    void setDiameter(Host &host, int diameter);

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
    // One step of the eraser's way and what it has found so far on it.
    struct Pass {
        QPointF from, to;
        double radius;
        QRect box;      // the way's box, grown by the eraser's reach
        QRegion swept;  // made when the first stroke is met
        bool holeOwed;  // the swept pixels are owed to the repaint already
    };
    // Whether the eraser takes the item; a stroke it cuts leaves `pieces`.
    bool meets(Scene &scene, Pass &pass, Unit *u, std::vector<Unit *> &pieces) const;
    // Where the list's entries were replaced (newest first), and by what.
    struct Replaced {
        std::size_t at;
        std::vector<Indexed> with;
    };
    void followReplaced(const std::vector<Replaced> &replaced, const UnitLink &ring);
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
    int diameter(Host &host) const;
    int m_diameter = 0;

    bool m_active = false;
    QPoint m_last; // where the drag's last step ended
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
