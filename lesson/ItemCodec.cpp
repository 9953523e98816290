// Items to bytes and back: two points and the pen for every kind, then what the kind
// adds (a stroke's points and erased area, a marker's blend, a stroke's widths where they
// vary, a text's words).
#include "ItemCodec.h"

#include "capture/PicturePanel.h"
#include "scene/Host.h"
#include "scene/SlideMatch.h"
#include "shapes/InkTools.h"
#include "shapes/ShapeTools.h"
#include "shapes/Unit.h"

#include <QDataStream>
#include <QHash>
#include <QIODevice>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace {

// Each stream below, reading or writing, sets this version, because how QDataStream lays out a
// QRegion, QRect or QString depends on it. Another value here could make lessons already on disk
// read wrongly.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// A width of 3.27 is written as 327 in 16 bits, so 655.35 is the widest a file can hold. The
// fingerprint rounds by the same scale.
constexpr double kWidthScale = 100.0;

// The box holds the words while it is shown, HiddenText otherwise. A box whose parent is not
// visible still counts as shown, since isHidden looks only at the box itself. encode and
// fingerprint both ask here, so they agree on the words.
QString textOf(const UnitText &t)
{
    return t.Box && !t.Box->isHidden() ? t.Box->text() : t.HiddenText;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t v)
{
    // 64-bit FNV-style mixing: a fingerprint only has to tell a change from none.
    return (h ^ v) * 0x100000001b3ULL;
}

std::uint64_t mixPoint(std::uint64_t h, const QPoint &p)
{
    return mix(mix(h, std::uint32_t(p.x())), std::uint32_t(p.y()));
}

std::uint64_t mixRect(std::uint64_t h, const QRect &r)
{
    return mixPoint(mixPoint(h, r.topLeft()), r.bottomRight());
}

} // namespace

namespace ItemCodec {

// Seven 32-bit values, 28 bytes, open every item, and decode and decodeText read them in this
// order. The kind is not among the bytes: the caller has to keep it beside them, as LessonItem
// does.
QByteArray encode(const Unit &item)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << qint32(item.X1) << qint32(item.Y1) << qint32(item.X2) << qint32(item.Y2) << quint32(item.Pen.Color)
        << qint32(item.Pen.Width) << qint32(item.Pen.Style);
    // A marker is a stroke too, so its blend is written inside this branch. decode reads in the
    // same order: count, points, erased area, blend, widths. Three points take 4 + 24 bytes after
    // the first 28.
    if (const auto *stroke = dynamic_cast<const UnitStroke *>(&item)) {
        const std::vector<QPoint> &points = stroke->Points();
        out << quint32(points.size());
        for (const QPoint &p : points)
            out << qint32(p.x()) << qint32(p.y());
        out << stroke->Erased;
        if (const auto *marker = dynamic_cast<const UnitHighlight *>(&item))
            out << marker->Lighten;
        // The widths come last, in hundredths of a pixel: files from before they were
        // kept end here, and read as strokes of the pen's width.
        if (const std::vector<float> &widths = stroke->Widths(); !widths.empty()) {
            // Widths out of range are pinned, not wrapped: 700 pixels would be 70000 and is kept
            // as 65535, a negative width as 0.
            out << quint32(widths.size());
            for (float w : widths)
                out << quint16(std::clamp(std::lround(w * kWidthScale), 0L, 65535L));
        }
    } else if (const auto *text = dynamic_cast<const UnitText *>(&item)) {
        out << textOf(*text);
    }
    return bytes;
}

std::uint64_t fingerprint(const Unit &item)
{
    // The start must not be zero: from zero, mixing in zeros would leave zero, however many there
    // were.
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (int v : {item.Kind, item.X1, item.Y1, item.X2, item.Y2, int(item.Pen.Color), item.Pen.Width,
                  int(item.Pen.Style)})
        h = mix(h, std::uint32_t(v));
    if (const auto *stroke = dynamic_cast<const UnitStroke *>(&item)) {
        // Points change only all together (a move, a stretch) or by growing, so the count
        // and the ends tell every change.
        const std::vector<QPoint> &points = stroke->Points();
        h = mix(h, points.size());
        if (!points.empty())
            h = mixPoint(mixPoint(h, points.front()), points.back());
        // Widths are set with the points, or all anew at the end of a brush stroke.
        if (const std::vector<float> &widths = stroke->Widths(); !widths.empty())
            h = mix(mix(mix(h, widths.size()), std::uint32_t(std::lround(widths.front() * kWidthScale))),
                    std::uint32_t(std::lround(widths.back() * kWidthScale)));
        h = mix(mixRect(h, stroke->Erased.boundingRect()), std::uint64_t(stroke->Erased.rectCount()));
        if (const auto *marker = dynamic_cast<const UnitHighlight *>(&item))
            h = mix(h, marker->Lighten);
    } else if (const auto *text = dynamic_cast<const UnitText *>(&item)) {
        // qHash may differ between Qt versions, so fingerprints are for comparing while the
        // program runs, not for keeping in a file.
        h = mix(h, qHash(textOf(*text)));
    }
    return h;
}

// Reads the shared points and pen first, then makes the item by its kind and reads what that kind
// adds. The caller owns the result; a stroke that reads only in part is deleted here before null
// is returned.
Unit *decode(int kind, const QByteArray &data, Host *host, ShapeToolState *shapes)
{
    QDataStream in(data);
    in.setVersion(kStreamVersion);
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0, style = 0;
    quint32 colour = 0;
    in >> x1 >> y1 >> x2 >> y2 >> colour >> width >> style;
    if (in.status() != QDataStream::Ok)
        return nullptr;
    Unit *item = nullptr;
    // These numbers are stored in the items table, so each must keep its class. The kinds made in
    // one line have no bytes beyond the shared ones.
    switch (kind) {
    case 1: item = new UnitLine; break;
    case 2: item = new UnitRect; break;
    case 6: item = new UnitCecle; break;
    case 8: item = new Unitpoint; break;
    case 9: item = new Unittop; break;
    case 4:
    case 5: {
        UnitStroke *stroke = kind == 5 ? new UnitHighlight : new UnitStroke;
        quint32 count = 0;
        in >> count;
        // Eight bytes a point: a count the bytes cannot hold is damage, not a stroke.
        if (in.status() != QDataStream::Ok || count > quint32(data.size() / 8)) {
            delete stroke;
            return nullptr;
        }
        std::vector<QPoint> points;
        // The check above bounds this: 400 bytes of data allow 50 points at most, so a damaged
        // count cannot ask for gigabytes. Reads past the end give zeros and mark the stream, which
        // is looked at further down.
        points.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            qint32 x = 0, y = 0;
            in >> x >> y;
            points.emplace_back(x, y);
        }
        in >> stroke->Erased;
        if (kind == 5) {
            bool lighten = false;
            in >> lighten;
            static_cast<UnitHighlight *>(stroke)->Lighten = lighten;
        }
        std::vector<float> widths;
        if (in.status() == QDataStream::Ok && !in.atEnd()) {
            quint32 widthCount = 0;
            in >> widthCount;
            // One width a point, or the bytes are damaged.
            if (widthCount != count)
                in.setStatus(QDataStream::ReadCorruptData);
            widths.reserve(in.status() == QDataStream::Ok ? count : 0);
            for (quint32 i = 0; i < widthCount && in.status() == QDataStream::Ok; ++i) {
                quint16 w = 0;
                in >> w;
                widths.push_back(float(w / kWidthScale));
            }
        }
        if (in.status() != QDataStream::Ok) {
            delete stroke;
            return nullptr;
        }
        stroke->SetPoints(std::move(points), std::move(widths));
        stroke->Finish();
        item = stroke;
        break;
    }
    case 7: {
        QString words;
        in >> words;
        // Checked before the box is asked for, so bytes that do not read leave no box on the
        // overlay.
        if (in.status() != QDataStream::Ok || !host)
            return nullptr;
        auto *text = new UnitText;
        text->Box = host->newTextBox(x1, y1);
        if (text->Box)
            text->Box->setText(words);
        // Points into `shapes`, which therefore has to outlive the item.
        text->Armed = shapes ? &shapes->TextArmed : nullptr;
        item = text;
        break;
    }
    default:
        return nullptr;
    }
    // Set at the end for every kind, over whatever the constructor, SetPoints or Finish left in
    // them.
    item->X1 = x1;
    item->Y1 = y1;
    item->X2 = x2;
    item->Y2 = y2;
    item->Pen.Color = colour;
    item->Pen.Width = width;
    item->Pen.Style = style == psDot ? psDot : psSolid;
    return item;
}

// Reads the same opening 28 bytes as decode, the pen only to get past it to the words. `out` is
// filled even when the bytes run out, so it counts only on true. Checking the kind is up to the
// caller.
bool decodeText(const QByteArray &data, TextRecord &out)
{
    QDataStream in(data);
    in.setVersion(kStreamVersion);
    qint32 x1 = 0, y1 = 0, x2 = 0, y2 = 0, width = 0, style = 0;
    quint32 colour = 0;
    in >> x1 >> y1 >> x2 >> y2 >> colour >> width >> style >> out.words;
    out.x1 = x1;
    out.y1 = y1;
    out.x2 = x2;
    out.y2 = y2;
    return in.status() == QDataStream::Ok;
}

bool decodePanelGeometry(const QByteArray &data, QRect &geometry)
{
    QDataStream in(data);
    in.setVersion(kStreamVersion);
    in >> geometry;
    return in.status() == QDataStream::Ok && !geometry.isEmpty();
}

QByteArray encodePanel(const PicturePanel &panel)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << panel.geometry();
    return bytes;
}

// The cache key stands in for the pixels, which would be slow to walk. It belongs to this run: the
// same picture loaded again gets another key.
std::uint64_t fingerprint(const PicturePanel &panel)
{
    return mix(mixRect(0xcbf29ce484222325ULL, panel.geometry()), std::uint64_t(panel.picture().cacheKey()));
}

bool decodePanel(const QByteArray &data, PicturePanel &panel)
{
    QRect geometry;
    if (!decodePanelGeometry(data, geometry))
        return false;
    panel.setGeometry(geometry);
    return true;
}

QByteArray encodeSignature(const SlideSignature &s)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    out << qint32(s.width) << qint32(s.height) << qint32(s.columns) << qint32(s.rows)
        << QByteArray(reinterpret_cast<const char *>(s.cells.data()), qsizetype(s.cells.size()));
    return bytes;
}

SlideSignature decodeSignature(const QByteArray &data)
{
    QDataStream in(data);
    in.setVersion(kStreamVersion);
    qint32 w = 0, h = 0, c = 0, r = 0;
    QByteArray cells;
    in >> w >> h >> c >> r >> cells;
    // Each cell takes three bytes: 16 columns by 9 rows need 432. Where the grid and the byte
    // count disagree, a default signature comes back.
    SlideSignature s;
    if (in.status() != QDataStream::Ok || qint64(c) * r * 3 != cells.size())
        return s;
    s.width = w;
    s.height = h;
    s.columns = c;
    s.rows = r;
    s.cells.assign(cells.begin(), cells.end());
    return s;
}

} // namespace ItemCodec
