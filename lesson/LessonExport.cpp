// The export: pages drawn with a vector canvas on QPdfWriter's pages and on pictures.
// Items are made again from their bytes here, off the window thread (text items are
// drawn from their words, as their boxes need a window).
#include "LessonExport.h"

#include "ItemCodec.h"
#include "PainterCanvas.h"
#include "scene/SlideMatch.h"
#include "shapes/Unit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QPainter>
#include <QPdfWriter>
#include <QImageWriter>
#include <QSaveFile>
#include <QThread>
#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace LessonExport {

namespace {

// The lists hold pointers into lesson.items, so the lesson must stay alive and unchanged while
// they are used. Items of equal order keep the lesson's order. A page without items gets no entry,
// which pagesInOrder takes to mean no ink.
std::map<qint64, std::vector<const LessonItem *>> itemsByPage(const Lesson &lesson)
{
    std::map<qint64, std::vector<const LessonItem *>> out;
    for (const LessonItem &i : lesson.items)
        out[i.page].push_back(&i);
    for (auto &p : out)
        std::stable_sort(p.second.begin(), p.second.end(),
                         [](const LessonItem *a, const LessonItem *b) { return a->order < b->order; });
    return out;
}

// Null both when no snapshot was kept and when its bytes do not decode. The picture is decoded
// again at each call.
QImage snapshotOf(const Lesson &lesson, const LessonPage &page)
{
    const auto it = lesson.snapshots.find(page.id);
    return it == lesson.snapshots.end() ? QImage() : QImage::fromData(it->second);
}

} // namespace

// Desktop pages with firstShown 0 are left out; board pages are taken whether shown or not. The
// pointers returned lead into lesson.pages.
std::vector<const LessonPage *> pagesInOrder(const Lesson &lesson)
{
    const auto items = itemsByPage(lesson);
    const auto inked = [&](const LessonPage *p) { return items.count(p->id) > 0; };
    std::vector<const LessonPage *> slides, boards;
    for (const LessonPage &p : lesson.pages) {
        if (p.kind == LessonPage::Board)
            boards.push_back(&p);
        else if (p.firstShown > 0)
            slides.push_back(&p);
    }
    std::stable_sort(slides.begin(), slides.end(),
                     [](const LessonPage *a, const LessonPage *b) { return a->firstShown < b->firstShown; });
    // A slide brought back from an earlier lesson may also have the empty page it was
    // first shown on in this one: the page with ink stands for the slide.
    std::vector<const LessonPage *> kept;
    // Only a page without items can be dropped, and only for a page of the same slide that has ink
    // or was shown earlier. Say A (shown at 10, empty), B (at 20, inked) and C (at 30, empty) show
    // one slide: A and C go, B stays. Two inked pages of one slide both stay.
    for (const LessonPage *p : slides) {
        const SlideSignature sp = ItemCodec::decodeSignature(p->signature);
        bool twin = false;
        for (const LessonPage *q : slides)
            if (q != p && !inked(p) && (inked(q) || q->firstShown < p->firstShown) &&
                sameSlide(sp, ItemCodec::decodeSignature(q->signature)))
                twin = true;
        if (!twin)
            kept.push_back(p);
    }
    std::stable_sort(boards.begin(), boards.end(), [](const LessonPage *a, const LessonPage *b) {
        if (a->fill != b->fill)
            return a->fill > b->fill; // white (0xFFFFFF) first
        return a->boardIndex < b->boardIndex;
    });
    kept.insert(kept.end(), boards.begin(), boards.end());
    return kept;
}

// The size kept with the page wins over the snapshot's, which may have more pixels on a HiDPI
// screen: items are drawn in the page's own units. With neither a size nor a readable snapshot,
// 1280 by 800 is used.
QSize pageSize(const Lesson &lesson, const LessonPage &page)
{
    if (page.width > 0 && page.height > 0)
        return QSize(page.width, page.height);
    const QImage snapshot = snapshotOf(lesson, page);
    return snapshot.isNull() ? QSize(1280, 800) : snapshot.size();
}

namespace {

// Draws in three layers: the background, the ink in item order, then texts and panels in item
// order. save and restore give the painter back with the clip, font and pen it came with; write
// needs that, as its footer lies below the page and outside this clip.
void paintPageWith(QPainter &painter, const Lesson &lesson, const LessonPage &page,
                   const std::vector<const LessonItem *> &items)
{
    const QRect area(QPoint(0, 0), pageSize(lesson, page));
    painter.save();
    painter.setClipRect(area);
    if (page.kind == LessonPage::Board) {
        painter.fillRect(area, toQColor(page.fill));
    } else {
        const QImage snapshot = snapshotOf(lesson, page);
        if (snapshot.isNull())
            painter.fillRect(area, Qt::lightGray);
        else
            painter.drawImage(QRectF(area), snapshot);
    }
    {
        PainterCanvas canvas(painter, area);
        canvas.Brush.SetStyle(bsClear);
        for (const LessonItem *i : items) {
            // Texts and panels wait for the pass below. decode would give null for both here: a
            // text needs a host, and the panel kind is not one it makes.
            if (i->kind == 7 || i->kind == ItemCodec::kPanelKind)
                continue;
            std::unique_ptr<Unit> unit(ItemCodec::decode(i->kind, i->data, nullptr));
            if (!unit)
                continue;
            const auto *stroke = dynamic_cast<const UnitStroke *>(unit.get());
            const bool cut = stroke && !stroke->Erased.isEmpty();
            // Erased parts are left out by clipping, so the slide shows through the hole and the
            // ink stays whole. The clip belongs to this stroke alone: unless it is put back after
            // the flush, later items would be cut as well.
            if (cut)
                painter.setClipRegion(QRegion(area).subtracted(stroke->Erased));
            unit->Draw(canvas);
            canvas.flush();
            if (cut)
                painter.setClipRect(area);
        }
    }
    // The boxes and panels lie over the ink, as their widgets do over the canvas.
    for (const LessonItem *i : items) {
        if (i->kind == 7) {
            ItemCodec::TextRecord t;
            if (!ItemCodec::decodeText(i->data, t) || t.words.isEmpty())
                continue;
            const UnitText::Placement p = UnitText::placementFor(t.x1, t.y1, t.x2, t.y2);
            TFont size;
            size.Size = p.fontPoints;
            QFont font(QStringLiteral("黑体"));
            // QFont takes only pixel sizes above zero.
            font.setPixelSize(std::max(1, size.PixelHeight()));
            const QRect box(p.left, p.top, p.width, UnitText::boxHeight(p.fontPoints));
            painter.fillRect(box, Qt::white);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(box.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, t.words);
        } else if (i->kind == ItemCodec::kPanelKind) {
            QRect geometry;
            if (ItemCodec::decodePanelGeometry(i->data, geometry) && !i->picture.isNull())
                painter.drawImage(QRectF(geometry), i->picture);
        }
    }
    painter.restore();
}

const std::vector<const LessonItem *> &itemsOf(const std::map<qint64, std::vector<const LessonItem *>> &all,
                                               const LessonPage &page)
{
    // The result is a reference, so a page without items needs a list that outlives the call. C++
    // makes this one once even when several export threads arrive together.
    static const std::vector<const LessonItem *> none;
    const auto found = all.find(page.id);
    return found == all.end() ? none : found->second;
}

// One page as a picture, at the snapshot's own resolution so a HiDPI screen's picture
// keeps its pixels, written whole or not at all.
bool writePicture(const Lesson &lesson, const LessonPage &page, const std::vector<const LessonItem *> &items,
                  const QString &path)
{
    const QSize s = pageSize(lesson, page);
    const QImage snapshot = page.kind == LessonPage::Desktop ? snapshotOf(lesson, page) : QImage();
    // A page 1280 wide with a snapshot 2560 wide gives 2, so the picture is 2560 wide and the ink
    // is drawn at that size too. Boards, and pages without a snapshot, get 1.
    const qreal scale = snapshot.isNull() ? 1.0 : qreal(snapshot.width()) / s.width();
    QImage picture((QSizeF(s) * scale).toSize(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.scale(scale, scale);
        paintPageWith(p, lesson, page, items);
    }
    // QSaveFile writes beside the target and puts the result in place only on commit, so a failed
    // picture leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&file, "PNG");
    // A light deflate: a screen of slides compresses nearly as well, several times faster.
    writer.setQuality(80);
    if (!writer.write(picture)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

// Sorts the whole lesson's items to paint one page. For many pages, sort once and call
// paintPageWith, as write does.
void paintPage(QPainter &painter, const Lesson &lesson, const LessonPage &page)
{
    paintPageWith(painter, lesson, page, itemsOf(itemsByPage(lesson), page));
}

// Works in two stages, the PDF and then the pictures. The PDF is committed before the first
// picture starts, so an error or a cancel in the second stage is reported although the new PDF is
// already in place.
Result write(const Lesson &lesson, const QString &pdfPath, const QString &pngFolder, const QDateTime &date,
             const std::atomic<bool> *cancel)
{
    Result result;
    const std::vector<const LessonPage *> pages = pagesInOrder(lesson);
    if (pages.empty()) {
        result.error = QCoreApplication::translate("LessonExport", "这节课还没有可导出的页");
        return result;
    }
    const auto cancelled = [&] { return cancel && cancel->load(); };
    const auto items = itemsByPage(lesson);
    QSaveFile file(pdfPath);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    const QString day = date.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    {
        // The block ends both the painter and the writer before the commit below, so the file
        // holds the whole document by then.
        QPdfWriter pdf(&file);
        pdf.setTitle(QCoreApplication::translate("LessonExport", "课堂 %1").arg(day));
        pdf.setCreator(QStringLiteral("Quorvel"));
        // One unit of the page is one logical pixel of the screen.
        pdf.setResolution(96);
        const auto layoutFor = [&](const LessonPage &page) {
            // A pixel is 1/96 inch and a point 1/72: a page of 1280 by 800 with its footer is 1280
            // by 824 pixels, or 960 by 618 points. ExactMatch keeps Qt from choosing a standard
            // paper size close to it.
            const QSize s = pageSize(lesson, page) + QSize(0, kFooter);
            return QPageLayout(QPageSize(QSizeF(s) * 72.0 / 96.0, QPageSize::Point, QString(), QPageSize::ExactMatch),
                               QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        };
        // The first page takes its layout when painting begins; each later one must have its own
        // set before newPage.
        pdf.setPageLayout(layoutFor(*pages.front()));
        QPainter painter;
        if (!painter.begin(&pdf)) {
            result.error = QCoreApplication::translate("LessonExport", "无法写入 PDF");
            file.cancelWriting();
            return result;
        }
        QFont footer(QStringLiteral("黑体"));
        footer.setPixelSize(12);
        for (std::size_t n = 0; n < pages.size(); ++n) {
            // Leaving the loop early still ends the painter; the check after the block then drops
            // the file.
            if (cancelled())
                break;
            const LessonPage &page = *pages[n];
            if (n > 0) {
                pdf.setPageLayout(layoutFor(page));
                pdf.newPage();
            }
            const QSize s = pageSize(lesson, page);
            paintPageWith(painter, lesson, page, itemsOf(items, page));
            const QRect band(0, s.height(), s.width(), kFooter);
            painter.fillRect(band, Qt::white);
            painter.setFont(footer);
            painter.setPen(QColor(110, 110, 110));
            painter.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignLeft, day);
            painter.drawText(band.adjusted(12, 0, -12, 0), Qt::AlignVCenter | Qt::AlignRight,
                             QCoreApplication::translate("LessonExport", "第 %1/%2 页").arg(n + 1).arg(pages.size()));
        }
        painter.end();
    }
    if (cancelled()) {
        file.cancelWriting();
        result.error = QCoreApplication::translate("LessonExport", "导出已取消");
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    if (!pngFolder.isEmpty()) {
        if (!QDir().mkpath(pngFolder)) {
            result.error = QCoreApplication::translate("LessonExport", "无法创建文件夹 %1").arg(pngFolder);
            return result;
        }
        const int digits = pages.size() >= 100 ? 3 : 2;
        // Pages are independent: a few threads draw and compress them side by side.
        std::atomic<std::size_t> next{0};
        std::atomic<bool> failed{false};
        QString failedName;
        std::mutex failedMutex;
        const auto work = [&] {
            // next++ hands each page to one thread. Failure and cancel are asked about before a
            // page is taken, so pages already begun are finished and no new ones start.
            for (std::size_t n; !failed && !cancelled() && (n = next++) < pages.size();) {
                const QString name = QDir(pngFolder).filePath(
                    QStringLiteral("%1.png").arg(qulonglong(n + 1), digits, 10, QLatin1Char('0')));
                if (!writePicture(lesson, *pages[n], itemsOf(items, *pages[n]), name)) {
                    // The name is stored before the flag is set, and read only after the threads
                    // are joined. If two threads fail, the later name stays.
                    std::lock_guard<std::mutex> lock(failedMutex);
                    failedName = name;
                    failed = true;
                }
            }
        };
        // Half the cores, but from 1 to 4: 8 cores give 4, 2 give 1. The calling thread is one of
        // them, so the pool is one smaller.
        const int threads = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
        std::vector<std::thread> pool;
        for (int i = 1; i < threads; ++i)
            pool.emplace_back(work);
        work();
        // The threads have to be joined before any return: they use this function's locals, and
        // destroying a std::thread that is still joinable ends the program.
        for (std::thread &t : pool)
            t.join();
        if (failed) {
            result.error = QCoreApplication::translate("LessonExport", "无法写入 %1").arg(failedName);
            return result;
        }
        if (cancelled()) {
            result.error = QCoreApplication::translate("LessonExport", "导出已取消");
            return result;
        }
    }
    result.ok = true;
    result.pages = int(pages.size());
    return result;
}

} // namespace LessonExport
