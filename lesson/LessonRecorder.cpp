// The recorder: a page's items compared with what the file holds, by serial and
// fingerprint, so a step writes only what it changed; restoring builds pages back.
#include "LessonRecorder.h"

#include "ItemCodec.h"
#include "Journal.h"
#include "capture/PicturePanel.h"
#include "scene/Host.h"
#include "scene/UnitBase.h"
#include "shapes/Unit.h"

#include <QVariant>
#include <algorithm>
#include <set>

namespace {

const char *const kPanelSerial = "lessonSerial";
// Panels are numbered apart from items, which count up from 1.
qint64 g_lastPanelSerial = qint64(1) << 48;

qint64 panelSerial(PicturePanel *panel)
{
    QVariant v = panel->property(kPanelSerial);
    if (!v.isValid()) {
        v = ++g_lastPanelSerial;
        panel->setProperty(kPanelSerial, v);
    }
    return v.toLongLong();
}

// The page's picture panels: those its history shows or it parked join the ones seen
// before; of them, those that still show or wait parked for their slide are on the page
// (one whose adding was undone is hidden, one forgotten with its step is gone).
std::vector<PicturePanel *> panelsOf(const Page &page, std::vector<QPointer<PicturePanel>> &seen)
{
    const auto note = [&](const QPointer<QWidget> &w) {
        auto *panel = qobject_cast<PicturePanel *>(w.data());
        if (panel && std::find(seen.begin(), seen.end(), panel) == seen.end())
            seen.emplace_back(panel);
    };
    for (const Step &s : page.undo)
        for (const QPointer<QWidget> &w : s.shown)
            note(w);
    for (const QPointer<QWidget> &w : page.parked)
        note(w);
    seen.erase(std::remove(seen.begin(), seen.end(), nullptr), seen.end());
    std::vector<PicturePanel *> out;
    for (const QPointer<PicturePanel> &panel : seen) {
        const bool parked = std::find(page.parked.begin(), page.parked.end(), panel.data()) != page.parked.end();
        if (!panel->isHidden() || parked)
            out.push_back(panel);
    }
    return out;
}

} // namespace

LessonRecorder::LessonRecorder(Host &host, Journal &journal, QObject *parent)
    : QObject(parent), m_host(host), m_journal(journal)
{
    Scene &scene = m_host.scene();
    scene.setObserver(this);
    // The page on screen first, so it is the first one shown.
    LessonStep step;
    record(scene.page(), step);
    for (const Page *p : scene.allPages())
        record(*p, step);
    m_journal.submit(std::move(step));
    m_scanTimer.setInterval(kScanMs);
    connect(&m_scanTimer, &QTimer::timeout, this, &LessonRecorder::scan);
    m_scanTimer.start();
}

LessonRecorder::~LessonRecorder()
{
    scan();
    m_host.scene().setObserver(nullptr);
}

void LessonRecorder::pageChanged(const Page &page)
{
    LessonStep step;
    record(page, step);
    m_journal.submit(std::move(step));
}

void LessonRecorder::pagesCleared()
{
    LessonStep step;
    step.clearAll = true;
    for (auto &known : m_pages)
        known.second.items.clear();
    m_journal.submit(std::move(step));
}

void LessonRecorder::scan()
{
    pageChanged(m_host.scene().page());
}

void LessonRecorder::record(const Page &page, LessonStep &step)
{
    Scene &scene = m_host.scene();
    KnownPage &known = m_pages[page.serial];
    LessonPage rec = known.record;
    rec.id = qint64(page.serial);
    rec.kind = page.board ? LessonPage::Board : LessonPage::Desktop;
    rec.fill = page.board ? page.fill : 0;
    rec.boardIndex = page.board ? page.boardIndex : 0;
    if (&page == &scene.page() || known.record.width == 0) {
        rec.width = m_host.ScreenRect.Width();
        rec.height = m_host.ScreenRect.Height();
    }
    if (rec.firstShown == 0 && &page == &scene.page())
        rec.firstShown = m_nextShown++;
    if (!page.board && !page.signature.isNull() && (rec.signature.isEmpty() || !known.written))
        rec.signature = ItemCodec::encodeSignature(page.signature);
    if (!known.written || !(rec == known.record)) {
        step.pages.push_back(rec);
        known.record = rec;
        known.written = true;
    }
    // A desktop page's snapshot is the scene's background while it is the desktop page.
    if (!page.board && &page == &scene.desktopPage() && !scene.background().isNull() &&
        (!known.snapshotWritten || (known.snapshotSize.isValid() && known.snapshotSize != scene.background().size()))) {
        step.snapshots.emplace_back(rec.id, scene.background());
        known.snapshotWritten = true;
        known.snapshotSize = scene.background().size();
    }

    std::set<qint64> present;
    int order = 0;
    const auto note = [&](qint64 id, std::uint64_t fingerprint, int kind, const auto &encode, const QImage &picture) {
        present.insert(id);
        auto it = known.items.find(id);
        if (it == known.items.end() || it->second.fingerprint != fingerprint) {
            LessonItem item;
            item.id = id;
            item.page = rec.id;
            item.order = order;
            item.kind = kind;
            item.data = encode();
            item.picture = picture;
            step.items.push_back(std::move(item));
            known.items[id] = {fingerprint, order};
        } else if (it->second.order != order) {
            step.orders.emplace_back(id, order);
            it->second.order = order;
        }
        ++order;
    };
    const UnitLink &ring = *page.ring;
    if (const sUnit *n = ring.Head) {
        // Oldest first: the oldest node is the newest one's Prev, and Prev leads newer.
        n = n->Prev;
        for (;;) {
            const Unit &u = *n->Shape;
            note(qint64(u.Serial), ItemCodec::fingerprint(u), u.Kind, [&] { return ItemCodec::encode(u); }, QImage());
            if (n == ring.Head)
                break;
            n = n->Prev;
        }
    }
    for (PicturePanel *panel : panelsOf(page, known.panels))
        note(panelSerial(panel), ItemCodec::fingerprint(*panel), ItemCodec::kPanelKind,
             [&] { return ItemCodec::encodePanel(*panel); }, panel->picture());
    for (auto it = known.items.begin(); it != known.items.end();) {
        if (present.count(it->first)) {
            ++it;
            continue;
        }
        step.removed.push_back(it->first);
        it = known.items.erase(it);
    }
}

void LessonRecorder::restore(const Lesson &lesson)
{
    std::vector<LessonPage> order = lesson.pages;
    // Shown pages in the order they were first shown, then the rest; a board's pages in
    // their own order.
    std::stable_sort(order.begin(), order.end(), [](const LessonPage &a, const LessonPage &b) {
        if (a.kind != b.kind)
            return a.kind < b.kind;
        if (a.kind == LessonPage::Board && a.fill != b.fill)
            return a.fill < b.fill;
        if (a.kind == LessonPage::Board)
            return a.boardIndex < b.boardIndex;
        const qint64 sa = a.firstShown ? a.firstShown : INT64_MAX, sb = b.firstShown ? b.firstShown : INT64_MAX;
        return sa < sb;
    });
    std::map<qint64, Page *> byId;
    std::vector<std::unique_ptr<Page>> pages;
    LessonStep snapshots;
    std::vector<std::pair<qint64, qint64>> shown; // new page serial, first shown then
    for (const LessonPage &lp : order) {
        auto page = std::make_unique<Page>();
        page->board = lp.kind == LessonPage::Board;
        page->fill = lp.fill;
        page->boardIndex = lp.boardIndex;
        m_pages[page->serial].record.width = lp.width;
        m_pages[page->serial].record.height = lp.height;
        if (!page->board)
            page->signature = ItemCodec::decodeSignature(lp.signature);
        byId[lp.id] = page.get();
        if (lp.firstShown)
            shown.emplace_back(qint64(page->serial), lp.firstShown);
        if (auto s = lesson.snapshots.find(lp.id); s != lesson.snapshots.end()) {
            snapshots.encodedSnapshots.emplace_back(qint64(page->serial), s->second);
            m_pages[page->serial].snapshotWritten = true;
        }
        pages.push_back(std::move(page));
    }
    // This lesson's own pages were shown first; the earlier lesson's follow in their order.
    std::sort(shown.begin(), shown.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    for (const auto &s : shown)
        m_pages[std::uint64_t(s.first)].record.firstShown = m_nextShown++;
    for (const LessonItem &item : lesson.items) {
        auto page = byId.find(item.page);
        if (page == byId.end())
            continue;
        Page &p = *page->second;
        if (item.kind == ItemCodec::kPanelKind) {
            if (item.picture.isNull() || !m_panels)
                continue;
            auto *panel = new PicturePanel(m_panels, item.picture);
            if (!ItemCodec::decodePanel(item.data, *panel)) {
                delete panel;
                continue;
            }
            panel->hide();
            Step step;
            step.shown.emplace_back(panel);
            p.undo.push_back(std::move(step));
            p.parked.emplace_back(panel);
            continue;
        }
        if (Unit *u = ItemCodec::decode(item.kind, item.data, &m_host, m_shapes)) {
            u->SetShown(false);
            p.ring->Add(u);
        }
    }
    m_host.scene().restorePages(std::move(pages));
    m_journal.submit(std::move(snapshots));
}
