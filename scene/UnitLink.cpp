// The shape ring. Head is the newest node; Next walks towards older shapes and
// Head->Prev is the oldest, so drawing walks Prev from Head and finding walks Next.
#include "UnitLink.h"
#include "UnitBase.h"

#include <QRegion>

// Frees what the ring still holds; shapes handed out earlier by Take, TakeAll or Replace have no
// node here and stay untouched.
UnitLink::~UnitLink()
{
    if (!Head)
        return;
    Head->Prev->Next = nullptr; // open the ring so the walk ends
    for (sUnit *n = Head; n;) {
        sUnit *older = n->Next;
        delete n->Shape;
        delete n;
        n = older;
    }
    Head = nullptr;
}

void UnitLink::Add(Unit *shape)
{
    auto *node = new sUnit;
    node->Shape = shape;
    if (!Head) {
        // A lone node is its own neighbour both ways, so walks and relinks need no case for a null
        // neighbour.
        node->Prev = node->Next = node;
    } else {
        sUnit *oldest = Head->Prev;
        oldest->Next = node;
        node->Prev = oldest;
        node->Next = Head;
        Head->Prev = node;
    }
    Head = node;
    ++m_size;
    ++m_changes;
}

int UnitLink::Count() const
{
    return m_size;
}

void UnitLink::DrawAll(Canvas &canvas)
{
    if (!Head)
        return;
    canvas.Brush.SetStyle(bsClear);
    const int n = Count();
    sUnit *p = Head;
    for (int i = 0; i < n; ++i) {
        // Stepping before drawing puts the first step on the oldest and step n on Head.
        p = p->Prev;
        p->Shape->Draw(canvas);
    }
}

void UnitLink::DrawAll(Canvas &canvas, const QRegion &area)
{
    if (!Head)
        return;
    canvas.Brush.SetStyle(bsClear);
    sUnit *p = Head;
    do {
        p = p->Prev;
        const QRect b = p->Shape->Bounds();
        if (b.isEmpty() || area.intersects(b))
            p->Shape->Draw(canvas);
    } while (p != Head);
}

Unit *UnitLink::FindAt(int x, int y) const
{
    if (!Head)
        return nullptr;
    const sUnit *p = Head;
    do {
        if (p->Shape->HitTest(x, y))
            return p->Shape;
        p = p->Next;
    } while (p != Head);
    return nullptr;
}

void UnitLink::Remove(Unit *shape)
{
    if (!Head || !shape)
        return;
    sUnit *p = Head;
    do {
        if (p->Shape == shape) {
            // This frees p, so the walk must end here: going on to p->Next would read freed
            // memory.
            unlink(p);
            delete shape;
            return;
        }
        p = p->Next;
    } while (p != Head);
}

Unit *UnitLink::Newest() const
{
    return Head ? Head->Shape : nullptr;
}

bool UnitLink::Contains(const Unit *shape) const
{
    if (!Head || !shape)
        return false;
    const sUnit *p = Head;
    do {
        if (p->Shape == shape)
            return true;
        p = p->Next;
    } while (p != Head);
    return false;
}

// Counts from 0 at the oldest: with A, B, C added in that order B gives 1, and Take(B) then
// InsertAt(B, 1) puts it back between A and C.
int UnitLink::IndexOf(const Unit *shape) const
{
    if (!Head || !shape)
        return -1;
    const sUnit *p = Head->Prev; // the oldest
    int i = 0;
    do {
        if (p->Shape == shape)
            return i;
        p = p->Prev;
        ++i;
    } while (p != Head->Prev);
    return -1;
}

bool UnitLink::Take(Unit *shape)
{
    if (!Head || !shape)
        return false;
    sUnit *p = Head;
    do {
        if (p->Shape == shape) {
            unlink(p);
            return true;
        }
        p = p->Next;
    } while (p != Head);
    return false;
}

void UnitLink::InsertAt(Unit *shape, int index)
{
    const int n = Count();
    if (index >= n || !Head) {
        Add(shape);
        return;
    }
    // The new node goes just older than the one now at index, walking from the oldest.
    sUnit *at = Head->Prev;
    // Here index is below n, so the walk cannot wrap past the newest; a negative index takes no
    // step and acts as 0.
    for (int i = 0; i < index; ++i)
        at = at->Prev;
    // For index 0, at->Next wraps round to Head; the node linked between Head and the oldest
    // becomes the new oldest, because Head stays put.
    linkNewerThan(at->Next, shape);
}

void UnitLink::Replace(sUnit *node, const std::vector<Unit *> &with)
{
    // Counted here because a one-for-one swap calls neither unlink nor linkNewerThan; other cases
    // raise the count more than once.
    ++m_changes;
    if (with.empty()) {
        unlink(node);
        return;
    }
    node->Shape = with.front();
    sUnit *older = node;
    for (std::size_t k = 1; k < with.size(); ++k) {
        // Each further one goes just newer than the one before it.
        sUnit *n = linkNewerThan(older, with[k]);
        // Without this a piece put just newer than Head would sit in the oldest place. Replacing
        // the newest item by C1, C2 moves Head to C2.
        if (older == Head)
            Head = n;
        older = n;
    }
}

void UnitLink::unlink(sUnit *node)
{
    node->Next->Prev = node->Prev;
    node->Prev->Next = node->Next;
    // Relinking a lone node only wrote its own address back into it, so this test still holds
    // after the two lines above.
    if (node->Next == node)
        Head = nullptr;
    else if (node == Head)
        Head = node->Next;
    delete node;
    --m_size;
    ++m_changes;
}

sUnit *UnitLink::linkNewerThan(sUnit *older, Unit *shape)
{
    auto *node = new sUnit;
    node->Shape = shape;
    node->Next = older;
    node->Prev = older->Prev;
    // Must run before older->Prev is overwritten, while it still names the former newer neighbour.
    older->Prev->Next = node;
    older->Prev = node;
    ++m_size;
    ++m_changes;
    return node;
}

// An item's position in the result equals its IndexOf.
std::vector<Unit *> UnitLink::Items() const
{
    std::vector<Unit *> out;
    out.reserve(std::size_t(m_size));
    if (const sUnit *p = Head) {
        do {
            p = p->Prev;
            out.push_back(p->Shape);
        } while (p != Head);
    }
    return out;
}

std::vector<Unit *> UnitLink::TakeAll()
{
    std::vector<Unit *> out;
    if (!Head)
        return out;
    Head->Prev->Next = nullptr;
    std::vector<Unit *> newestFirst;
    for (sUnit *n = Head; n;) {
        sUnit *older = n->Next;
        newestFirst.push_back(n->Shape);
        delete n;
        n = older;
    }
    Head = nullptr;
    m_size = 0;
    ++m_changes;
    // Items added as A, B, C were collected as C, B, A, so the copy runs backwards.
    out.assign(newestFirst.rbegin(), newestFirst.rend());
    return out;
}
