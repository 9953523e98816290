// The scene: pages, their undo history and the repaint. A step is applied by moving
// items in and out of the ring at their own places, so undo and redo give back exactly
// the order, and so the pixels, that the page had.
#include "Scene.h"
#include "UnitBase.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

void forEachItemShown(const UnitLink &ring, bool shown)
{
    for (const sUnit *n = ring.Head; n; n = n->Next == ring.Head ? nullptr : n->Next)
        n->Shape->SetShown(shown);
}

// A slide's panels leave with it: those its history shows now are hidden and remembered.
void parkPanels(Page &page)
{
    for (const Step &s : page.undo)
        for (const QPointer<QWidget> &w : s.shown)
            if (w && !w->isHidden()) {
                w->hide();
                page.parked.push_back(w);
            }
}

void unparkPanels(Page &page)
{
    for (const QPointer<QWidget> &w : page.parked)
        if (w)
            w->show();
    page.parked.clear();
}

// A forgotten slide takes its panels with it; its items go with the page.
void dropSlide(std::unique_ptr<Page> page)
{
    for (const Step &s : page->undo)
        for (const QPointer<QWidget> &w : s.shown)
            delete w.data();
    page->parked.clear();
}

void deleteItems(const std::vector<Step::Placed> &items)
{
    for (const Step::Placed &p : items)
        delete p.unit;
}

} // namespace

Page::Page() : ring(std::make_unique<UnitLink>()) {}

Page::~Page()
{
    for (Step &s : undo)
        deleteItems(s.removed);
    dropRedo();
}

void Page::dropRedo()
{
    for (Step &s : redo) {
        deleteItems(s.added);
        // A panel whose adding was undone and can no longer be redone is gone for good.
        for (const QPointer<QWidget> &w : s.shown)
            if (w && w->isHidden())
                delete w.data();
    }
    redo.clear();
}

int Page::heldItems() const
{
    int n = 0;
    for (const Step &s : undo)
        n += int(s.removed.size());
    for (const Step &s : redo)
        n += int(s.added.size());
    return n;
}

Scene::Scene(SceneState &state) : m_state(state), m_desktop(std::make_unique<Page>())
{
    m_page = m_desktop.get();
    m_state.Shapes = m_page->ring.get();
    m_canvas.setTarget(&m_image);
}

Scene::~Scene()
{
    m_state.Shapes = nullptr;
}

void Scene::start(const QImage &snapshot)
{
    m_desktop->signature = slideSignature(snapshot);
    m_state.Background = snapshot;
    m_image = snapshot;
    ++m_pictureSerial;
    m_image.setDevicePixelRatio(snapshot.devicePixelRatio());
}

QRect Scene::logicalRect() const
{
    const qreal ratio = m_image.devicePixelRatio();
    return QRect(QPoint(0, 0), (QSizeF(m_image.size()) / ratio).toSize());
}

void Scene::RestoreBackground()
{
    const TBrush brush = m_canvas.Brush;
    if (m_page->board) {
        m_canvas.Brush.SetColor(m_page->fill);
        m_canvas.FillRect(m_canvas.ClipRect());
    } else {
        m_canvas.Draw(0, 0, m_state.Background);
    }
    m_canvas.Brush = brush;
}

void Scene::Repaint()
{
    Repaint(ItemsNear());
}

void Scene::Repaint(const ItemsNear &near)
{
    // A drag's picture holds only while its own steps are all that touch the canvas.
    endDrag();
    UnitLink &ring = *m_state.Shapes;
    QRegion area = Dirty + m_canvas.takeDamage();
    Dirty = QRegion();
    // Oldest first, the items that may reach area; with no list at hand, the ring's walk.
    const auto drawItems = [&] {
        if (!near) {
            ring.DrawAll(m_canvas, area);
            return;
        }
        std::vector<Unit *> items;
        near(area.boundingRect(), items);
        m_canvas.Brush.SetStyle(bsClear);
        for (Unit *u : items) {
            const QRect b = u->Bounds();
            if (b.isEmpty() || area.intersects(b))
                u->Draw(m_canvas);
        }
    };
    if (area.isEmpty()) {
        drawItems(); // text shapes still place their boxes
        return;
    }
    // A ragged area (a long freehand stroke, the items an undo brings back) is rebuilt as
    // its bounding box: clipping every segment to thousands of rectangles costs more
    // than the few extra pixels.
    if (area.rectCount() > 32)
        area = QRegion(area.boundingRect());
    m_canvas.setClipRegion(area);
    const TBrush brush = m_canvas.Brush;
    if (m_page->board)
        m_canvas.Brush.SetColor(m_page->fill);
    if (m_page->board)
        m_canvas.FillRegion(area);
    else
        m_canvas.CopyRegion(area, m_state.Background);
    m_canvas.Brush = brush;
    drawItems();
    m_canvas.setClipRegion(QRegion());
    m_canvas.takeDamage(); // the canvas is now the clean picture everywhere
}

void Scene::paintWithout(QImage &target, const QRect &area, const Unit *left) const
{
    RasterCanvas canvas(&target);
    canvas.setClipRegion(area);
    const TRect t{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    if (m_page->board) {
        canvas.Brush.SetColor(m_page->fill);
        canvas.FillRect(t);
    } else {
        canvas.CopyRect(t, m_state.Background, t);
    }
    canvas.Brush.SetStyle(bsClear);
    // Items that paint nothing are left out: what their drawing does besides painting
    // (placing a text box) is the canvas's business, not this picture's.
    const UnitLink &ring = *m_state.Shapes;
    if (const sUnit *p = ring.Head) {
        do {
            p = p->Prev;
            if (p->Shape != left && p->Shape->Bounds().intersects(area))
                p->Shape->Draw(canvas);
        } while (p != ring.Head);
    }
}

void Scene::dragStep(Unit *item, const QRect &before)
{
    const QRect now = item->Bounds();
    // The picture still tells what lies under the item when nothing but this drag has
    // drawn since its last step: no area owed, and the canvas recorded only the item.
    const bool pictureHolds = m_dragItem == item && m_dragPage == m_page && m_dragPicture.size() == m_image.size() &&
                              Dirty.isEmpty() && m_canvas.damage().subtracted(QRegion(m_dragShown)).isEmpty();
    if (pictureHolds) {
        const QRegion uncovered = QRegion(before) + now;
        for (const QRect &r : uncovered) {
            const TRect t{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
            m_canvas.CopyRect(t, m_dragPicture, t);
        }
        m_canvas.takeDamage(); // the canvas is the clean picture everywhere again
    } else {
        Dirty += before;
        Dirty += now;
        Repaint();
        m_dragPicture = m_image.copy();
        m_dragPicture.setDevicePixelRatio(m_image.devicePixelRatio());
        const QRect area = now.intersected(logicalRect());
        if (!area.isEmpty())
            paintWithout(m_dragPicture, area, item);
        m_dragItem = item;
        m_dragPage = m_page;
    }
    m_canvas.Brush.SetStyle(bsClear);
    item->Draw(m_canvas); // on top of the others while it is dragged
    m_dragShown = now;
}

void Scene::endDrag()
{
    m_dragPicture = QImage();
    m_dragItem = nullptr;
    m_dragPage = nullptr;
    m_dragShown = QRect();
}

void Scene::DrawShapes()
{
    UnitLink &ring = *m_state.Shapes;
    const QRegion area = Dirty + m_canvas.damage();
    if (area.isEmpty()) {
        ring.DrawAll(m_canvas, area);
        return;
    }
    m_canvas.setClipRegion(area);
    ring.DrawAll(m_canvas, area);
    m_canvas.setClipRegion(QRegion());
}

// ---- pages ----

void Scene::showPage(Page *page)
{
    if (page == m_page) {
        invalidate();
        Repaint();
        return;
    }
    for (const sUnit *n = m_page->ring->Head; n; n = n->Next == m_page->ring->Head ? nullptr : n->Next)
        n->Shape->SetShown(false);
    m_page = page;
    m_state.Shapes = m_page->ring.get();
    m_state.BoardMode = m_page->board;
    for (const sUnit *n = m_page->ring->Head; n; n = n->Next == m_page->ring->Head ? nullptr : n->Next)
        n->Shape->SetShown(true);
    invalidate();
    Repaint();
    changed(*m_page);
}

void Scene::openBoard(TColor surface)
{
    std::vector<std::unique_ptr<Page>> &board = boardOf(surface);
    if (board.empty()) {
        board.push_back(std::make_unique<Page>());
        board.back()->board = true;
        board.back()->fill = surface;
    }
    std::size_t &at = surface == clBlack ? m_blackAt : m_whiteAt;
    at = std::min(at, board.size() - 1);
    showPage(board[at].get());
}

int Scene::boardPageCount() const
{
    if (!m_page->board)
        return 0;
    return int((m_page->fill == clBlack ? m_black : m_white).size());
}

bool Scene::newBoardPage()
{
    if (!m_page->board)
        return false;
    std::vector<std::unique_ptr<Page>> &board = boardOf(m_page->fill);
    std::size_t &at = m_page->fill == clBlack ? m_blackAt : m_whiteAt;
    auto page = std::make_unique<Page>();
    page->board = true;
    page->fill = m_page->fill;
    Page *shown = page.get();
    board.insert(board.begin() + std::ptrdiff_t(at + 1), std::move(page));
    at = at + 1;
    // The pages after the new one move up a place.
    for (std::size_t i = at + 1; i < board.size(); ++i) {
        board[i]->boardIndex = int(i);
        changed(*board[i]);
    }
    shown->boardIndex = int(at);
    showPage(shown);
    return true;
}

bool Scene::turnBoardPage(int delta)
{
    if (!m_page->board)
        return false;
    std::vector<std::unique_ptr<Page>> &board = boardOf(m_page->fill);
    std::size_t &at = m_page->fill == clBlack ? m_blackAt : m_whiteAt;
    const long to = long(at) + delta;
    if (to < 0 || to >= long(board.size()))
        return false;
    at = std::size_t(to);
    showPage(board[at].get());
    return true;
}

void Scene::restorePages(std::vector<std::unique_ptr<Page>> restored)
{
    const auto empty = [](const Page &p) { return p.ring->Count() == 0 && p.undo.empty() && p.redo.empty(); };
    std::vector<std::unique_ptr<Page>> slides;
    for (std::unique_ptr<Page> &p : restored) {
        if (!p->board) {
            slides.push_back(std::move(p));
            continue;
        }
        std::vector<std::unique_ptr<Page>> &board = boardOf(p->fill);
        // A board that holds nothing yet (at most its first empty page) is replaced.
        if (board.size() == 1 && empty(*board.front()) && board.front().get() != m_page)
            board.clear();
        if (board.size() == 1 && empty(*board.front()) && board.front().get() == m_page && p->boardIndex == 0) {
            // The empty page on screen takes the first restored page's place.
            std::swap(board.front()->undo, p->undo);
            for (Unit *u : p->ring->TakeAll())
                board.front()->ring->Add(u);
            for (const QPointer<QWidget> &w : p->parked)
                board.front()->parked.push_back(w);
            p->parked.clear();
            continue;
        }
        p->boardIndex = int(board.size());
        board.push_back(std::move(p));
    }
    for (std::vector<std::unique_ptr<Page>> *board : {&m_white, &m_black})
        for (std::size_t i = 0; i < board->size(); ++i)
            (*board)[i]->boardIndex = int(i);
    // The slide on screen takes its restored page back at once, if its own holds nothing.
    if (empty(*m_desktop))
        for (auto it = slides.begin(); it != slides.end(); ++it)
            if (sameSlide((*it)->signature, m_desktop->signature)) {
                std::unique_ptr<Page> page = std::move(*it);
                slides.erase(it);
                page->signature = m_desktop->signature;
                const bool onScreen = m_page == m_desktop.get();
                m_desktop = std::move(page);
                if (onScreen) {
                    m_page = m_desktop.get();
                    m_state.Shapes = m_page->ring.get();
                    forEachItemShown(*m_page->ring, true);
                    unparkPanels(*m_page);
                }
                break;
            }
    for (std::unique_ptr<Page> &p : slides)
        if (m_slides.size() + 1 < kSlideLimit)
            m_slides.push_back(std::move(p));
        else
            dropSlide(std::move(p));
    forEachItemShown(*m_page->ring, true);
    unparkPanels(*m_page);
    for (const Page *p : pages())
        changed(*p);
    invalidate();
    Repaint();
}

void Scene::showDesktop()
{
    showPage(m_desktop.get());
}

void Scene::reset()
{
    m_white.clear();
    m_black.clear();
    m_whiteAt = m_blackAt = 0;
    m_screenPages.clear();
    while (!m_slides.empty()) {
        dropSlide(std::move(m_slides.front()));
        m_slides.pop_front();
    }
    m_desktop = std::make_unique<Page>();
    m_page = m_desktop.get();
    m_state.Shapes = m_page->ring.get();
    m_state.BoardMode = false;
    m_state.CurrentShape = nullptr;
    ++m_pictureSerial;
    if (m_observer)
        m_observer->pagesCleared();
    invalidate();
    Repaint();
    changed(*m_page);
}

// ---- screens ----

namespace {

void forEachItem(const UnitLink &ring, const std::function<void(Unit *)> &f)
{
    if (const sUnit *n = ring.Head) {
        do {
            f(n->Shape);
            n = n->Next;
        } while (n != ring.Head);
    }
}

} // namespace

void Scene::switchDesktop(const QString &fromKey, const QString &toKey, const QImage &snapshot)
{
    if (m_page != m_desktop.get())
        showPage(m_desktop.get());
    forEachItem(*m_desktop->ring, [](Unit *u) { u->SetShown(false); });
    m_desktop->snapshot = QImage(); // a page never keeps a frame: the next visit grabs anew
    std::unique_ptr<Page> next;
    if (auto it = m_screenPages.find(toKey); it != m_screenPages.end()) {
        next = std::move(it->second);
        m_screenPages.erase(it);
    } else {
        next = std::make_unique<Page>();
    }
    m_screenPages[fromKey] = std::move(m_desktop);
    m_desktop = std::move(next);
    m_page = m_desktop.get();
    m_state.Shapes = m_page->ring.get();
    m_state.BoardMode = false;
    start(snapshot);
    forEachItem(*m_page->ring, [](Unit *u) { u->SetShown(true); });
    Dirty = QRegion();
    m_canvas.takeDamage();
    invalidate();
    Repaint();
    changed(*m_page);
}

void Scene::resnapshot(const QImage &snapshot, double sx, double sy)
{
    if (m_page != m_desktop.get())
        showPage(m_desktop.get());
    if (sx != 1.0 || sy != 1.0) {
        std::set<Unit *> items;
        forEachItem(*m_page->ring, [&](Unit *u) { items.insert(u); });
        for (std::deque<Step> *list : {&m_page->undo, &m_page->redo})
            for (Step &step : *list) {
                for (const Step::Placed &p : step.added)
                    items.insert(p.unit);
                for (const Step::Placed &p : step.removed)
                    items.insert(p.unit);
                step.dx = int(std::lround(step.dx * sx));
                step.dy = int(std::lround(step.dy * sy));
            }
        for (Unit *u : items)
            u->Scale(sx, sy);
    }
    start(snapshot);
    Dirty = QRegion();
    m_canvas.takeDamage();
    invalidate();
    Repaint();
    changed(*m_page);
}

// ---- slides ----

bool Scene::newSnapshot(const QImage &snapshot)
{
    SlideSignature signature = slideSignature(snapshot);
    forEachItemShown(*m_page->ring, false);
    bool kept = sameSlide(signature, m_desktop->signature);
    if (!kept) {
        parkPanels(*m_desktop);
        std::unique_ptr<Page> next;
        for (auto it = m_slides.begin(); it != m_slides.end(); ++it)
            if (sameSlide(signature, (*it)->signature)) {
                next = std::move(*it);
                m_slides.erase(it);
                kept = true;
                break;
            }
        if (!next)
            next = std::make_unique<Page>();
        m_slides.push_front(std::move(m_desktop));
        m_desktop = std::move(next);
        while (m_slides.size() + 1 > kSlideLimit) {
            dropSlide(std::move(m_slides.back()));
            m_slides.pop_back();
        }
        unparkPanels(*m_desktop);
    }
    // The newest picture stands for the slide, so a clock that creeps on is followed.
    m_desktop->signature = std::move(signature);
    m_state.Background = snapshot;
    m_image = snapshot;
    m_image.setDevicePixelRatio(snapshot.devicePixelRatio());
    ++m_pictureSerial;
    m_page = m_desktop.get();
    m_state.Shapes = m_page->ring.get();
    m_state.BoardMode = false;
    forEachItemShown(*m_page->ring, true);
    invalidate();
    Repaint();
    changed(*m_page);
    return kept;
}

// ---- steps ----

void Scene::commit(Step step)
{
    if (step.empty())
        return;
    // The shape last made current may be one whose adding was undone and now goes.
    for (const Step &s : m_page->redo)
        for (const Step::Placed &p : s.added)
            if (p.unit == m_state.CurrentShape)
                m_state.CurrentShape = nullptr;
    m_page->dropRedo();
    m_page->undo.push_back(std::move(step));
    ++m_stepsRecorded;
    if (m_page->undo.size() > kUndoLimit) {
        // What the forgotten step took out can never come back.
        deleteItems(m_page->undo.front().removed);
        m_page->undo.pop_front();
    }
    changed(*m_page);
}

void Scene::addItems(const std::vector<Unit *> &items)
{
    Step step;
    for (Unit *u : items) {
        m_page->ring->Add(u);
        step.added.push_back({u, m_page->ring->Count() - 1});
        Dirty += u->Bounds();
    }
    commit(std::move(step));
}

void Scene::itemMoved(Unit *item, int dx, int dy)
{
    Step step;
    step.moved = item;
    step.dx = dx;
    step.dy = dy;
    commit(std::move(step));
}

void Scene::widgetShown(QWidget *widget)
{
    Step step;
    step.shown.emplace_back(widget);
    commit(std::move(step));
}

namespace {

// The damage of many items at once: their boxes one by one while they are few, else the
// one box around them all, which is what a repaint makes of a ragged area anyway. It
// spares a region union of thousands of rectangles, whose cost grows with the square
// of their number (the undo of a clear of small strokes spent most of its time there).
class DamageBatch {
public:
    void add(const QRect &r)
    {
        if (r.isEmpty())
            return;
        m_all |= r;
        if (m_rects.size() <= kFew)
            m_rects.push_back(r);
    }
    void into(QRegion &dirty) const
    {
        if (m_rects.size() > kFew) {
            dirty += m_all;
            return;
        }
        for (const QRect &r : m_rects)
            dirty += r;
    }

private:
    static constexpr std::size_t kFew = 32;
    std::vector<QRect> m_rects;
    QRect m_all;
};

} // namespace

void Scene::clearPage()
{
    Step step;
    const std::vector<Unit *> items = m_page->ring->TakeAll();
    DamageBatch damage;
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i]->SetShown(false);
        damage.add(items[i]->Bounds());
        step.removed.push_back({items[i], int(i)});
    }
    damage.into(Dirty);
    commit(std::move(step));
}

void Scene::play(Step &step, bool forward)
{
    UnitLink &ring = *m_page->ring;
    DamageBatch damage;
    const auto out = [&](const Step::Placed &p) {
        ring.Take(p.unit);
        p.unit->SetShown(false);
        damage.add(p.unit->Bounds());
    };
    const auto in = [&](const Step::Placed &p) {
        ring.InsertAt(p.unit, p.index);
        p.unit->SetShown(true);
        damage.add(p.unit->Bounds());
    };
    const auto move = [&](int sign) {
        if (!step.moved)
            return;
        Dirty += step.moved->Bounds();
        step.moved->MoveBy(sign * step.dx, sign * step.dy);
        Dirty += step.moved->Bounds();
    };
    // Items leave newest place first and come back oldest place first, so every index
    // means what it meant when the step was taken.
    if (forward) {
        for (auto it = step.removed.rbegin(); it != step.removed.rend(); ++it)
            out(*it);
        for (const Step::Placed &p : step.added)
            in(p);
        move(+1);
    } else {
        move(-1);
        for (auto it = step.added.rbegin(); it != step.added.rend(); ++it)
            out(*it);
        for (const Step::Placed &p : step.removed)
            in(p);
    }
    damage.into(Dirty);
    for (const QPointer<QWidget> &w : step.shown)
        if (w)
            w->setVisible(forward);
}

bool Scene::undo()
{
    if (m_page->undo.empty())
        return false;
    Step step = std::move(m_page->undo.back());
    m_page->undo.pop_back();
    play(step, false);
    m_page->redo.push_back(std::move(step));
    Repaint();
    changed(*m_page);
    return true;
}

void Scene::takeBack()
{
    if (undo())
        m_page->dropRedo();
}

bool Scene::redo()
{
    if (m_page->redo.empty())
        return false;
    Step step = std::move(m_page->redo.back());
    m_page->redo.pop_back();
    play(step, true);
    m_page->undo.push_back(std::move(step));
    Repaint();
    changed(*m_page);
    return true;
}

std::vector<const Page *> Scene::pages() const
{
    std::vector<const Page *> out{m_desktop.get()};
    for (const auto *board : {&m_white, &m_black})
        for (const auto &p : *board)
            out.push_back(p.get());
    for (const auto &kept : m_screenPages)
        out.push_back(kept.second.get());
    for (const auto &slide : m_slides)
        out.push_back(slide.get());
    return out;
}

int Scene::heldItems() const
{
    int n = 0;
    for (const Page *p : pages())
        n += p->heldItems();
    return n;
}

int Scene::itemsOnOtherPages() const
{
    int n = 0;
    for (const Page *p : pages())
        if (p != m_page)
            n += p->ring->Count();
    return n;
}
