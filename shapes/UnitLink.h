// The shape ring: every finished shape, newest first, in a circular doubly linked list.
#pragma once

class Unit;
class Canvas;

struct sUnit {
    Unit *Shape = nullptr; // owned
    sUnit *Prev = nullptr; // one step newer; the newest node's Prev is the oldest
    sUnit *Next = nullptr; // one step older; the oldest node's Next is the newest
};

class UnitLink {
public:
    UnitLink() = default;
    ~UnitLink();
    UnitLink(const UnitLink &) = delete;
    UnitLink &operator=(const UnitLink &) = delete;

    void Add(Unit *shape); // takes ownership
    int Count() const;
    void DrawAll(Canvas &canvas);
    Unit *FindAt(int x, int y) const;
    void Remove(Unit *shape); // frees it; null or unlisted: no change
    Unit *Newest() const;

    sUnit *Head = nullptr;
};
