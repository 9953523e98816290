// The shape ring: every finished item of a page (shapes and strokes), newest first, in a
// circular doubly linked list.
#pragma once

#include <cstdint>
#include <vector>

class Unit;
class Canvas;
class QRegion;

struct sUnit {
    Unit *Shape = nullptr; // owned
    sUnit *Prev = nullptr; // one step newer; the newest node's Prev is the oldest
    sUnit *Next = nullptr; // one step older; the oldest node's Next is the newest

    sUnit() { ++Live; }
    ~sUnit() { --Live; }
    sUnit(const sUnit &) = delete;
    sUnit &operator=(const sUnit &) = delete;
    // How many nodes exist right now; long-running checks watch it for leaks.
    static inline int Live = 0;
};

class UnitLink {
public:
    UnitLink() = default;
    ~UnitLink(); // frees every node and every shape
    UnitLink(const UnitLink &) = delete;
    UnitLink &operator=(const UnitLink &) = delete;

    void Add(Unit *shape); // takes ownership
    int Count() const;
    // Oldest first with a clear brush, so newer shapes cover older ones and boxes
    // stay hollow. An empty ring leaves the canvas untouched.
    void DrawAll(Canvas &canvas);
    // The same, but skipping shapes whose pixels cannot reach area. Shapes that paint
    // no pixels are always drawn, for what their drawing does besides painting.
    void DrawAll(Canvas &canvas, const QRegion &area);
    Unit *FindAt(int x, int y) const; // newest hit first
    void Remove(Unit *shape); // frees it; null or unlisted: no change
    Unit *Newest() const;
    bool Contains(const Unit *shape) const;

    // What undo and redo need: items leave and rejoin the ring at the place they had,
    // counted from the oldest, without being freed.
    int IndexOf(const Unit *shape) const; // -1 when not listed
    bool Take(Unit *shape);               // unlinks it; the caller owns it now
    void InsertAt(Unit *shape, int index); // index past the newest appends it as newest
    std::vector<Unit *> TakeAll();        // every item, oldest first; the ring is empty after
    std::vector<Unit *> Items() const;    // every item, oldest first; the ring keeps them
    // The node's shape leaves the ring (the caller owns it now) and `with`, oldest
    // first, takes its place; with nothing, the node goes. Other nodes stay as they are.
    void Replace(sUnit *node, const std::vector<Unit *> &with);

    sUnit *Head = nullptr;
    // Counts every change of which items the ring holds or of their order, so a tool
    // that keeps its own list of the ring's items can tell whether it still holds.
    std::uint64_t Changes() const { return m_changes; }

private:
    // Takes the node out of the ring and frees it, not its shape.
    void unlink(sUnit *node);
    // A new node for shape just newer than `older`; the head stays where it is.
    sUnit *linkNewerThan(sUnit *older, Unit *shape);

    int m_size = 0;
    std::uint64_t m_changes = 0;
};
