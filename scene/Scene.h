// What is drawn on the overlay: the canvas, the pages the ink lies on (the desktop
// snapshot or a board), each page's items and its undo history, and the damage-limited
// repaint that rebuilds the canvas from a page.
#pragma once

#include "SlideMatch.h"
#include "UnitLink.h"
#include "WorkingState.h"
#include "platform/Canvas.h"

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

class Unit;

// One undoable step: what it put into the ring, what it took out, what it moved and
// which widgets it showed. Undo plays it backwards, redo forwards again.
struct Step {
    struct Placed {
        Unit *unit;
        int index; // place in the ring, counted from the oldest, where the item sits when in
    };
    std::vector<Placed> added;
    std::vector<Placed> removed;
    Unit *moved = nullptr;
    int dx = 0, dy = 0;
    std::vector<QPointer<QWidget>> shown;

    bool empty() const { return added.empty() && removed.empty() && (!moved || (!dx && !dy)) && shown.empty(); }
};

// A surface the ink lies on. Items out of the ring belong to the history that holds
// them: the undo list owns what its steps removed, the redo list what its steps added.
struct Page {
    Page();
    ~Page();
    Page(const Page &) = delete;
    Page &operator=(const Page &) = delete;

    std::unique_ptr<UnitLink> ring;
    bool board = false;
    TColor fill = clWhite; // a board's colour
    // A desktop page's snapshot, kept here while another page is on screen.
    QImage snapshot;
    std::deque<Step> undo, redo;
    // A desktop page: the slide it belongs to.
    SlideSignature signature;
    // Picture panels of a slide not on screen, hidden until the slide comes back.
    std::vector<QPointer<QWidget>> parked;

    // Tells pages apart for as long as the program runs (the lesson journal's key).
    const std::uint64_t serial = ++s_lastSerial;
    // A board page: its place among the pages of its board, counted from 0.
    int boardIndex = 0;

    // Items held by the history, out of the ring.
    int heldItems() const;
    void dropRedo();

private:
    static inline std::uint64_t s_lastSerial = 0;
};

// Told of every change of a page, after it: a step joined its history or was undone or
// redone, the page came on screen, got a new snapshot or a new place among its board's
// pages. The lesson journal listens, so no tool needs to know about it.
class SceneObserver {
public:
    virtual ~SceneObserver() = default;
    virtual void pageChanged(const Page &page) = 0;
    // Every page went (a fresh start).
    virtual void pagesCleared() = 0;
};

class Scene {
public:
    explicit Scene(SceneState &state);
    ~Scene();
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // The desktop snapshot, in device pixels with its ratio; the canvas starts as the
    // same picture and shares its pixels until it is first drawn on.
    void start(const QImage &snapshot);
    RasterCanvas &canvas() { return m_canvas; }
    QImage &image() { return m_image; }

    // The page's background over the whole canvas (the snapshot, or the board's colour).
    void RestoreBackground();
    // Background, then every item oldest first. Only the areas that changed since the
    // last repaint are rebuilt; everywhere else the canvas already shows exactly that.
    void Repaint();
    // Every item that may reach a box on the page, oldest first, and every item with no
    // box (text, which places its box when drawn): a tool that keeps its own list of the
    // page's items hands this to the repaint so it need not walk them all.
    using ItemsNear = std::function<void(const QRect &box, std::vector<Unit *> &out)>;
    void Repaint(const ItemsNear &near);
    // Every item drawn over the canvas as it is, oldest first, limited to the changed areas.
    void DrawShapes();
    // The whole canvas is owed to the next repaint.
    void invalidate() { Dirty = QRegion(m_image.rect().isEmpty() ? QRect() : logicalRect()); }

    // One step of dragging an item, which has just moved away from `before`: what it
    // uncovered and what it covers now are put back from a picture of the page without
    // it, then it is drawn on top of everything, so a step costs the same however many
    // items the page holds. The picture is made at the first step (and again whenever
    // anything else changed the canvas meanwhile). Where the item lies stays owed to the
    // next repaint, which restores the items above it.
    void dragStep(Unit *item, const QRect &before);
    // The drag is over: its picture goes.
    void endDrag();

    // Areas where the canvas may differ from the page with its items, besides what the
    // canvas itself recorded since the last repaint.
    QRegion Dirty;
    // Changes whenever the canvas starts over from a new picture (a new snapshot,
    // another screen, a fresh start): pixels a tool saved from an older one are stale.
    std::uint64_t pictureSerial() const { return m_pictureSerial; }

    // ---- pages ----
    Page &page() { return *m_page; }
    Page &desktopPage() { return *m_desktop; }
    bool onBoard() const { return m_page->board; }
    // Shows the white or black board's current page (its own items), repainted.
    void openBoard(TColor surface);
    // On a board: a new empty page right after the one on screen, shown.
    bool newBoardPage();
    // On a board: the page `delta` places away, if there is one, shown.
    bool turnBoardPage(int delta);
    // The board on screen: its page shown, counted from 1, and how many it has (0, 0 off
    // a board).
    int boardPageNumber() const { return m_page->board ? m_page->boardIndex + 1 : 0; }
    int boardPageCount() const;
    // Back to the desktop page, repainted with its items.
    void showDesktop();
    // A new desktop snapshot (after a page turn or a return from the desktop). A board
    // on screen ends. When the snapshot shows the same slide as a kept desktop page,
    // that page comes back with its items, panels and history; otherwise a clean page
    // starts. The page left is kept (its items and signature, never its pixels); past
    // kSlideLimit slides the least recently shown one is forgotten. Returns whether a
    // kept slide came back (or the one on screen stayed).
    bool newSnapshot(const QImage &snapshot);
    // Desktop pages kept, the one on screen included.
    int keptSlides() const { return int(m_slides.size()) + 1; }
    static constexpr std::size_t kSlideLimit = 200;

    // The desktop snapshot of the page on screen (a board covers it without replacing it).
    const QImage &background() const { return m_state.Background; }
    // Every page kept, the desktop page on screen first.
    std::vector<const Page *> allPages() const { return pages(); }
    void setObserver(SceneObserver *observer) { m_observer = observer; }
    // Pages brought back from an earlier run join the kept ones: a slide's page comes
    // back when its slide is seen again (now, if it is on screen and its page holds
    // nothing yet); board pages follow the board's pages, replacing a board that holds
    // nothing.
    void restorePages(std::vector<std::unique_ptr<Page>> pages);

    // Every page, item and step goes; a new empty desktop page on the same snapshot is
    // shown (a fresh start without a new window).
    void reset();

    // ---- screens ----
    // The overlay moves to another screen: the desktop page on screen is kept under
    // `fromKey`, and the page kept under `toKey` (or a new one) is shown on `snapshot`,
    // a picture of the new screen. A board is ended first.
    void switchDesktop(const QString &fromKey, const QString &toKey, const QImage &snapshot);
    // The same page on a new picture of another size: its items (and the history's)
    // are stretched by sx, sy.
    void resnapshot(const QImage &snapshot, double sx, double sy);

    // ---- steps of the page on screen ----
    // Items join the ring as newest, as one step.
    void addItems(const std::vector<Unit *> &items);
    void itemMoved(Unit *item, int dx, int dy);
    void widgetShown(QWidget *widget);
    // Every item leaves the page, as one step; nothing is repainted.
    void clearPage();
    // A step a tool has already carried out on the ring joins the history as it is
    // (an erase drag: what it took out and the pieces it left in their places).
    void recordStep(Step step) { commit(std::move(step)); }
    bool undo();
    bool redo();
    // Undoes the newest step and forgets it: a gesture taken back leaves nothing to redo.
    void takeBack();
    // How many steps have joined a history, so a caller can tell whether a gesture left one.
    std::uint64_t stepsRecorded() const { return m_stepsRecorded; }
    bool canUndo() const { return !m_page->undo.empty(); }
    bool canRedo() const { return !m_page->redo.empty(); }
    // Items alive in undo and redo lists, and in the rings of pages not on screen, for
    // leak checks.
    int heldItems() const;
    int itemsOnOtherPages() const;

    // How many steps a page keeps for undo; older ones are forgotten, so a day of
    // teaching cannot pile up every cleared stroke.
    static constexpr std::size_t kUndoLimit = 100;

private:
    QRect logicalRect() const;
    // Rebuilds `area` of `target` as the page without `left`: the background, then
    // every other item that paints there, oldest first.
    void paintWithout(QImage &target, const QRect &area, const Unit *left) const;
    std::vector<const Page *> pages() const;
    void showPage(Page *page);
    void commit(Step step);
    void play(Step &step, bool forward);
    void changed(const Page &page)
    {
        if (m_observer)
            m_observer->pageChanged(page);
    }
    std::vector<std::unique_ptr<Page>> &boardOf(TColor surface) { return surface == clBlack ? m_black : m_white; }

    SceneState &m_state;
    std::uint64_t m_stepsRecorded = 0;
    std::uint64_t m_pictureSerial = 0;
    QImage m_image;
    RasterCanvas m_canvas;
    std::unique_ptr<Page> m_desktop;
    // Desktop pages not on screen, the most recently shown first.
    std::list<std::unique_ptr<Page>> m_slides;
    // Each board's pages in order; a board is made with its first page when first opened.
    std::vector<std::unique_ptr<Page>> m_white, m_black;
    std::size_t m_whiteAt = 0, m_blackAt = 0; // the page each board shows
    SceneObserver *m_observer = nullptr;
    std::map<QString, std::unique_ptr<Page>> m_screenPages;
    Page *m_page = nullptr;
    // The drag in progress: the page on screen without the dragged item, and where the
    // item was last drawn on top. The item is only compared, never used.
    QImage m_dragPicture;
    const Unit *m_dragItem = nullptr;
    const Page *m_dragPage = nullptr;
    QRect m_dragShown;
};
