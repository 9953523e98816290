// Soundness of a page's items, for tests and fuzz targets: the ring's count matches a
// walk in both directions, every link is mutual, and every item is held exactly once,
// by the ring or by one step of the page's history. A shape listed twice would be drawn
// twice and freed twice; the check names what it found instead of crashing.
#pragma once

#include "scene/Scene.h"
#include "scene/UnitLink.h"

#include <set>
#include <string>

// Empty when the ring is sound, else what is wrong with it.
inline std::string ringProblem(const UnitLink &ring, std::set<const Unit *> *items = nullptr)
{
    std::set<const Unit *> local;
    std::set<const Unit *> &shapes = items ? *items : local;
    const int count = ring.Count();
    if (!ring.Head)
        return count == 0 ? std::string() : "no head but a count of " + std::to_string(count);
    std::set<const sUnit *> nodes;
    const sUnit *n = ring.Head;
    do {
        if (n->Next->Prev != n || n->Prev->Next != n)
            return "a link that is not mutual";
        if (!n->Shape)
            return "a node without a shape";
        if (!nodes.insert(n).second)
            return "a node met twice";
        if (!shapes.insert(n->Shape).second)
            return "a shape listed twice";
        n = n->Next;
    } while (n != ring.Head && int(nodes.size()) <= count);
    int backwards = 0;
    n = ring.Head;
    do {
        ++backwards;
        n = n->Prev;
    } while (n != ring.Head && backwards <= count);
    if (int(nodes.size()) != count || backwards != count)
        return "count " + std::to_string(count) + " but " + std::to_string(nodes.size()) + " nodes walking older, " +
               std::to_string(backwards) + " walking newer";
    return std::string();
}

// The ring and the items the history holds out of it (what undo steps removed, what
// redo steps added): each item once in all of them.
inline std::string pageProblem(const Page &page)
{
    std::set<const Unit *> items;
    const std::string ring = ringProblem(*page.ring, &items);
    if (!ring.empty())
        return ring;
    const auto hold = [&](const std::vector<Step::Placed> &placed) {
        for (const Step::Placed &p : placed)
            if (!items.insert(p.unit).second)
                return false;
        return true;
    };
    for (const Step &s : page.undo)
        if (!hold(s.removed))
            return "an item removed by an undo step is held again";
    for (const Step &s : page.redo)
        if (!hold(s.added))
            return "an item added by a redo step is held again";
    return std::string();
}
