// Raster and recording canvases. The raster one follows the classic pixel rules:
// aliased drawing, 1-pixel lines without their end pixel, rectangles covering
// left..right-1 x top..bottom-1, and an invert mode that undoes itself when repeated.
#include "Canvas.h"
#include "DevicePixels.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {

// Takes corners in either order: (5,8,2,3) becomes left 2, top 3, size 3 x 5. Equal x or equal y
// values give an empty box, which the callers skip.
QRect normalised(int x1, int y1, int x2, int y2)
{
    const int l = std::min(x1, x2), r = std::max(x1, x2);
    const int t = std::min(y1, y2), b = std::max(y1, y2);
    return QRect(l, t, r - l, b - t); // covers l..r-1, t..b-1
}

QRect toQRect(const TRect &r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// The pixels of a 1-pixel ellipse outline filling `box` (right and bottom inclusive of
// box.right() and box.bottom()), each once. Sampling the curve column by column and row
// by row leaves no gaps on its steep or its flat parts.
std::vector<QPoint> ellipseOutline(const QRect &box)
{
    // For a box of columns 0 to 4 and rows 0 to 2 the centre is 2, 1 and the radii are 2 and 1.
    // Column 1 gives dy 0.87, so rows 0 and 2 are plotted; column 0 gives dy 0, so both its points
    // fall on row 1.
    const double cx = (box.left() + box.right()) / 2.0, cy = (box.top() + box.bottom()) / 2.0;
    const double rx = (box.right() - box.left()) / 2.0, ry = (box.bottom() - box.top()) / 2.0;
    std::vector<QPoint> pts;
    auto span = [](double r, double offset) {
        // A box one pixel wide or high has a radius of zero; the test avoids dividing by it, and
        // the result 1 then stretches the line over the box's full length.
        const double u = r > 0 ? offset / r : 0;
        return u >= 1 ? 0.0 : std::sqrt(1 - u * u);
    };
    for (int x = box.left(); x <= box.right(); ++x) {
        const double dy = ry * span(rx, x - cx);
        pts.emplace_back(x, int(std::lround(cy - dy)));
        pts.emplace_back(x, int(std::lround(cy + dy)));
    }
    for (int y = box.top(); y <= box.bottom(); ++y) {
        const double dx = rx * span(ry, y - cy);
        pts.emplace_back(int(std::lround(cx - dx)), y);
        pts.emplace_back(int(std::lround(cx + dx)), y);
    }
    // unique() drops only neighbouring duplicates, so equal points must be sorted together first.
    // A point left in twice would be inverted twice by a pmNot pen and vanish.
    std::sort(pts.begin(), pts.end(), [](const QPoint &a, const QPoint &b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    pts.erase(std::unique(pts.begin(), pts.end()), pts.end());
    return pts;
}

} // namespace

RasterCanvas::RasterCanvas(QImage *target) : m_target(target) {}

qreal RasterCanvas::dpr() const
{
    return m_target ? m_target->devicePixelRatio() : 1.0;
}

// Shared start of the painter work: aliased drawing, kept within the clip when there is one. An
// empty m_clip means no clipping, not that nothing may be drawn. Callers check m_target
// beforehand.
void RasterCanvas::begin(QPainter &p) const
{
    p.begin(m_target);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (!m_clip.isEmpty())
        p.setClipRegion(m_clip);
}

void RasterCanvas::addDamage(const QRect &r)
{
    if (!m_target)
        return;
    // Damage is kept in logical pixels, so a target 200 pixels wide at ratio 2 is bounded at 100.
    const QRect bounds(QPoint(0, 0), m_target->deviceIndependentSize().toSize());
    QRect d = r.intersected(bounds);
    // Only the clip's bounding box is used, so damage may cover more than was painted when the
    // clip is not a plain rectangle, but not less.
    if (!m_clip.isEmpty())
        d = d.intersected(m_clip.boundingRect());
    if (d.isEmpty())
        return;
    m_damage += d;
    if (onDamage)
        onDamage(d);
}

void RasterCanvas::addDamage(const QRegion &area)
{
    if (!m_target)
        return;
    QRect limit(QPoint(0, 0), m_target->deviceIndependentSize().toSize());
    if (!m_clip.isEmpty())
        limit &= m_clip.boundingRect();
    const QRegion d = area.intersected(limit);
    if (d.isEmpty())
        return;
    m_damage += d;
    // The callback takes rectangles, so a region is told piece by piece; a sparse area is not
    // widened to its bounding box.
    if (onDamage)
        for (const QRect &r : d)
            onDamage(r);
}

QRegion RasterCanvas::takeDamage()
{
    QRegion d;
    // Swapping with an empty region hands over the damage and clears it in one step, so the next
    // call returns only what was added since.
    d.swap(m_damage);
    return d;
}

// Paints a list of logical pixels in the pen's colour, or inverts them. The points must be
// distinct for an inverting pen, and the caller reports the damage, as this method does not.
void RasterCanvas::plotPixels(const std::vector<QPoint> &pts)
{
    if (!m_target || pts.empty())
        return;
    const bool invert = Pen.Mode == pmNot;
    const qreal ratio = dpr();
    // Pixels can be written straight into memory only when one logical pixel is one image pixel
    // and each is 32 bits wide; other targets go through QPainter below.
    if (ratio == 1.0 && m_target->format() == QImage::Format_RGB32) {
        const std::uint32_t colour = toRgb32(Pen.Color);
        const int w = m_target->width(), h = m_target->height();
        const bool clipped = !m_clip.isEmpty();
        for (const QPoint &pt : pts) {
            // Direct writes have no painter to clip them, so points off the image must be dropped
            // before scanLine() is used.
            if (pt.x() < 0 || pt.y() < 0 || pt.x() >= w || pt.y() >= h)
                continue;
            if (clipped && !m_clip.contains(pt))
                continue;
            auto *line = reinterpret_cast<std::uint32_t *>(m_target->scanLine(pt.y()));
            // The XOR flips the three colour bytes and leaves the top byte alone; 0x00102030
            // becomes 0x00EFDFCF, and a second pass brings it back.
            line[pt.x()] = invert ? (line[pt.x()] ^ 0x00FFFFFFu) : colour;
        }
    } else {
        QPainter p;
        begin(p);
        if (invert)
            p.setCompositionMode(QPainter::RasterOp_NotDestination);
        for (const QPoint &pt : pts)
            p.fillRect(QRect(pt, QSize(1, 1)), toQColor(Pen.Color));
    }
}

// Fills a region by making it the clip and painting its bounding box once, so each pixel is
// touched once even where the region was built from overlapping rectangles. When inverting, the
// colour has no effect.
void RasterCanvas::fillRegion(const QRegion &region, TColor color, bool invert)
{
    if (!m_target || region.isEmpty())
        return;
    QPainter p;
    begin(p);
    // setClipRegion replaces the clip set by begin(), so the canvas's own clip has to be worked in
    // again here.
    if (!m_clip.isEmpty())
        p.setClipRegion(region.intersected(m_clip));
    else
        p.setClipRegion(region);
    if (invert)
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(region.boundingRect(), toQColor(color));
    // The painter is ended before the damage is told, because an image can have only one active
    // painter and the callback may want to use it.
    p.end();
    addDamage(region.boundingRect());
}

void RasterCanvas::LineTo(int x, int y)
{
    const TPoint from = m_penPos;
    // The pen moves even when nothing is drawn, so a chain of calls keeps its place without a
    // target.
    m_penPos = {x, y};
    if (from == m_penPos)
        return;
    if (Pen.Width <= 1) {
        // Bresenham from the start up to, not including, the end point.
        std::vector<QPoint> pts;
        int x0 = from.x, y0 = from.y;
        const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
        const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        int index = 0;
        // From 0,0 to 4,2 this plots 0,0 then 1,1 then 2,1 then 3,2 and stops at 4,2. Leaving the
        // end out lets the next line in a chain start there without inverting that pixel twice.
        while (!(x0 == x && y0 == y)) {
            // Any style but solid keeps every second pixel; the count starts again with each call.
            if (Pen.Style == psSolid || (index % 2) == 0)
                pts.emplace_back(x0, y0);
            ++index;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
        plotPixels(pts);
        addDamage(QRect(QPoint(std::min(from.x, x), std::min(from.y, y)),
                        QPoint(std::max(from.x, x), std::max(from.y, y))));
        return;
    }
    if (!m_target)
        return;
    QPainter p;
    begin(p);
    if (Pen.Mode == pmNot)
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
    // Wide pens are always solid and round-ended, so freehand chains have no notches.
    p.setPen(QPen(toQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPoint(from.x, from.y), QPoint(x, y));
    p.end();
    // Half the pen's width plus two spare pixels for the round ends and rounding: a width of 5
    // widens the damage by 4 on each side.
    const int pad = Pen.Width / 2 + 2;
    addDamage(QRect(QPoint(std::min(from.x, x), std::min(from.y, y)),
                    QPoint(std::max(from.x, x), std::max(from.y, y)))
                  .adjusted(-pad, -pad, pad, pad));
}

void RasterCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    const QRect box = normalised(x1, y1, x2, y2);
    if (box.isEmpty())
        return;
    // The outline is a band of the pen's width centred on the box's outermost pixels;
    // it is built as one region so an inverting pen touches each pixel once.
    const int w = std::max(1, Pen.Width);
    // With width 3 and a box from 10 to 19 the bands start one pixel outside: the left one covers
    // 9 to 11, the right one 18 to 20, and the inside left for the brush is 12 to 17.
    const int off = w / 2;
    const int l = box.left(), t = box.top(), r = box.right(), b = box.bottom();
    QRegion outline;
    outline += QRect(l - off, t - off, r - l + w, w);     // top
    outline += QRect(l - off, b - off, r - l + w, w);     // bottom
    outline += QRect(l - off, t - off, w, b - t + w);     // left
    outline += QRect(r - off, t - off, w, b - t + w);     // right
    const bool invert = Pen.Mode == pmNot;
    if (Brush.Style() == bsSolid) {
        // The outline is taken out of the fill, so the two do not overlap; otherwise an inverting
        // pen would undo itself along the inner edge.
        const QRegion inside = QRegion(box) - outline;
        fillRegion(inside, Brush.Color(), invert);
    }
    fillRegion(outline, Pen.Color, invert);
}

void RasterCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    const QRect box = normalised(x1, y1, x2, y2);
    if (box.isEmpty() || !m_target)
        return;
    if (Pen.Width <= 1) {
        // Qt's aliased 1-pixel stroker throws spikes out of very flat ellipses, so the
        // thin outline is plotted here, inside its box and without gaps.
        const std::vector<QPoint> outline = ellipseOutline(box);
        if (Brush.Style() == bsSolid) {
            QRegion inside;
            // For each row, the leftmost and rightmost outline pixels; the fill lies strictly
            // between them.
            std::map<int, std::pair<int, int>> rows;
            for (const QPoint &pt : outline) {
                auto it = rows.find(pt.y());
                if (it == rows.end())
                    rows.emplace(pt.y(), std::make_pair(pt.x(), pt.x()));
                else
                    it->second = {std::min(it->second.first, pt.x()), std::max(it->second.second, pt.x())};
            }
            for (const auto &[y, span] : rows)
                if (span.second - span.first > 1)
                    inside += QRect(span.first + 1, y, span.second - span.first - 1, 1);
            QRegion pen;
            for (const QPoint &pt : outline)
                pen += QRect(pt, QSize(1, 1));
            // On flat stretches the outline also has pixels between a row's two ends, so they are
            // removed from the fill before it is painted.
            fillRegion(inside - pen, Brush.Color(), Pen.Mode == pmNot);
        }
        plotPixels(outline);
        addDamage(box);
        return;
    }
    QPainter p;
    begin(p);
    if (Pen.Mode == pmNot)
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(toQColor(Pen.Color), std::max(1, Pen.Width)));
    if (Brush.Style() == bsSolid)
        p.setBrush(toQColor(Brush.Color()));
    else
        p.setBrush(Qt::NoBrush);
    // The outline runs from the first pixel to the last, which is one less than their count: a box
    // 10 wide, pixels 0 to 9, needs a width of 9.
    p.drawEllipse(QRect(box.left(), box.top(), box.width() - 1, box.height() - 1));
    p.end();
    const int pad = Pen.Width / 2 + 2;
    addDamage(box.adjusted(-pad, -pad, pad, pad));
}

// The one place that builds the font for both measuring and drawing, so TextWidth and TextHeight
// agree with TextOut. QFont refuses a pixel size of zero or less, hence the lower bound of 1.
QFont RasterCanvas::qfont() const
{
    QFont f(Font.Name);
    f.setPixelSize(std::max(1, Font.PixelHeight()));
    f.setBold(Font.Style & fsBold);
    f.setItalic(Font.Style & fsItalic);
    f.setUnderline(Font.Style & fsUnderline);
    f.setStrikeOut(Font.Style & fsStrikeOut);
    return f;
}

int RasterCanvas::TextWidth(const QString &text)
{
    return QFontMetrics(qfont()).horizontalAdvance(text);
}

int RasterCanvas::TextHeight(const QString &)
{
    return QFontMetrics(qfont()).height();
}

void RasterCanvas::TextOut(int x, int y, const QString &text)
{
    if (!m_target || text.isEmpty())
        return;
    const QFont f = qfont();
    const QFontMetrics fm(f);
    const QRect box(x, y, fm.horizontalAdvance(text), fm.height());
    QPainter p;
    begin(p);
    // A solid brush paints the text's background over its measured box; a clear one lets what lies
    // below show through.
    if (Brush.Style() == bsSolid)
        p.fillRect(box, toQColor(Brush.Color()));
    p.setFont(f);
    p.setPen(toQColor(Font.Color));
    p.drawText(QPoint(x, y + fm.ascent()), text);
    p.end();
    // Italic and some CJK glyphs overhang their advance a little.
    addDamage(box.adjusted(-2, 0, fm.height() / 4 + 2, 0));
    // The pen ends at the text's right edge on the same top line, so a following TextOut or LineTo
    // can go on from there.
    m_penPos = {x + box.width(), y};
}

void RasterCanvas::FillRect(const TRect &r)
{
    if (Brush.Style() == bsClear)
        return;
    const QRect q = toQRect(r).normalized();
    if (q.isEmpty())
        return;
    // Fills pass false for inverting, so the pen's mode does not affect them, unlike the brush
    // fill inside Rectangle and Ellipse.
    fillRegion(QRegion(q), Brush.Color(), false);
}

TRect RasterCanvas::ClipRect() const
{
    if (!m_target)
        return {};
    const QSize s = m_target->deviceIndependentSize().toSize();
    return {0, 0, s.width(), s.height()};
}

void RasterCanvas::Draw(int x, int y, const QImage &picture)
{
    if (!m_target || picture.isNull())
        return;
    QPainter p;
    begin(p);
    p.drawImage(QPoint(x, y), picture);
    p.end();
    // The picture's own pixel ratio sets the size it covers: 200 pixels at ratio 2 damage 100.
    addDamage(QRect(QPoint(x, y), picture.deviceIndependentSize().toSize()));
}

void RasterCanvas::CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect)
{
    if (!m_target || src.isNull())
        return;
    const qreal sr = src.devicePixelRatio();
    const QRect d = toQRect(dest);
    // The source rectangle is given in logical pixels but drawImage wants image pixels: left 10 at
    // ratio 2 becomes 20.
    const QRectF s(srcRect.Left * sr, srcRect.Top * sr, srcRect.Width() * sr, srcRect.Height() * sr);
    QPainter p;
    begin(p);
    // Source mode replaces the target's pixels outright, so transparent parts of the source are
    // copied and not blended.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(d), src, s);
    p.end();
    addDamage(d.normalized());
}

// Copies an area from an image that shares the target's logical coordinates, each part to the same
// place. The bounding box is drawn once and the clip holds it to the area, while the damage stays
// as exact as the region.
void RasterCanvas::CopyRegion(const QRegion &area, const QImage &src)
{
    if (!m_target || src.isNull() || area.isEmpty())
        return;
    const qreal sr = src.devicePixelRatio();
    const QRect d = area.boundingRect();
    QPainter p;
    p.begin(m_target);
    p.setRenderHint(QPainter::Antialiasing, false);
    // When the clip is absent or equals the area, intersecting them would change nothing and is
    // skipped.
    p.setClipRegion(m_clip.isEmpty() || m_clip == area ? area : area.intersected(m_clip));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(QRectF(d), src, QRectF(d.x() * sr, d.y() * sr, d.width() * sr, d.height() * sr));
    p.end();
    addDamage(area);
}

void RasterCanvas::FillRegion(const QRegion &area)
{
    if (Brush.Style() == bsClear || area.isEmpty())
        return;
    fillRegion(area, Brush.Color(), false);
}

// ---- RecordingCanvas ----

namespace {
// Pads the value to six digits, so 255 is logged as 0000FF.
std::string hex(TColor c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
    return buf;
}
} // namespace

void RecordingCanvas::MoveTo(int x, int y)
{
    Canvas::MoveTo(x, y);
    log.push_back("MoveTo(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

void RecordingCanvas::LineTo(int x, int y)
{
    m_penPos = {x, y};
    log.push_back("LineTo(" + std::to_string(x) + "," + std::to_string(y) + ")");
}

void RecordingCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    // A log line reads like Rectangle(1,2,8,9,clear); corners are logged as given, without sorting
    // them.
    log.push_back("Rectangle(" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) +
                  "," + std::to_string(y2) + (Brush.Style() == bsClear ? ",clear)" : ",solid)"));
}

void RecordingCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    log.push_back("Ellipse(" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
                  std::to_string(y2) + (Brush.Style() == bsClear ? ",clear)" : ",solid)"));
}

void RecordingCanvas::TextOut(int x, int y, const QString &text)
{
    log.push_back("TextOut(" + std::to_string(x) + "," + std::to_string(y) + ",\"" + text.toStdString() +
                  "\"," + hex(Font.Color) + ")");
}

int RecordingCanvas::TextWidth(const QString &text)
{
    // A plain product in place of font metrics, so the result does not hang on installed fonts: 5
    // characters at height 12 measure 60.
    return int(text.size()) * Font.PixelHeight();
}

int RecordingCanvas::TextHeight(const QString &)
{
    return Font.PixelHeight();
}

void RecordingCanvas::FillRect(const TRect &r)
{
    log.push_back("FillRect(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
                  std::to_string(r.Right) + "," + std::to_string(r.Bottom) + "," + hex(Brush.Color()) + ")");
}

void RecordingCanvas::Draw(int x, int y, const QImage &picture)
{
    // The size logged is in image pixels, whatever the picture's pixel ratio.
    log.push_back("Draw(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(picture.width()) +
                  "x" + std::to_string(picture.height()) + ")");
}

void RecordingCanvas::CopyRect(const TRect &dest, const QImage &, const TRect &srcRect)
{
    log.push_back("CopyRect(" + std::to_string(dest.Left) + "," + std::to_string(dest.Top) + "," +
                  std::to_string(dest.Right) + "," + std::to_string(dest.Bottom) + "<-" +
                  std::to_string(srcRect.Left) + "," + std::to_string(srcRect.Top) + "," +
                  std::to_string(srcRect.Right) + "," + std::to_string(srcRect.Bottom) + ")");
}

// Draws many separate segments with a single painter and one damage report, where a LineTo for
// each would open a painter every time.
void RasterCanvas::WideSegments(const std::vector<std::pair<QPoint, QPoint>> &segments)
{
    if (segments.empty())
        return;
    // Thin pens need LineTo's own pixel rules, and without a target LineTo still moves the pen.
    if (Pen.Width <= 1 || !m_target) {
        for (const auto &s : segments) {
            MoveTo(s.first.x(), s.first.y());
            LineTo(s.second.x(), s.second.y());
        }
        return;
    }
    QPainter p;
    begin(p);
    if (Pen.Mode == pmNot)
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.setPen(QPen(toQColor(Pen.Color), Pen.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const int pad = Pen.Width / 2 + 2;
    QRect touched;
    for (const auto &s : segments) {
        if (s.first == s.second)
            continue;
        p.drawLine(s.first, s.second);
        touched |= QRect(s.first, s.second).normalized().adjusted(-pad, -pad, pad, pad);
    }
    p.end();
    m_penPos = {segments.back().second.x(), segments.back().second.y()};
    // The rectangle stays null when every segment had equal ends, and then there is no damage to
    // tell.
    if (!touched.isNull())
        addDamage(touched);
}

// Like WideSegments, but each segment brings its own width and Pen.Width is not used. The pen
// moves to the last end point even without a target.
void RasterCanvas::VaryingSegments(const std::vector<WidthSegment> &segments)
{
    if (segments.empty())
        return;
    m_penPos = {segments.back().b.x(), segments.back().b.y()};
    if (!m_target)
        return;
    QPainter p;
    begin(p);
    if (Pen.Mode == pmNot)
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
    QPen pen(toQColor(Pen.Color), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QRect touched;
    for (const WidthSegment &s : segments) {
        if (s.a == s.b)
            continue;
        // Thinner than a pixel, an aliased line breaks up into dots.
        const double width = std::max(1.0, s.width);
        pen.setWidthF(width);
        p.setPen(pen);
        p.drawLine(s.a, s.b);
        // The width is rounded up before halving, so 4.5 counts as 5 and pads by 4.
        const int pad = int(std::ceil(width)) / 2 + 2;
        touched |= QRect(s.a, s.b).normalized().adjusted(-pad, -pad, pad, pad);
    }
    p.end();
    if (!touched.isNull())
        addDamage(touched);
}

// Lays a half-strength stroke over the picture. The work is cut down to the part of the path's
// bounds that lies on the target and within the clip, first in logical and then in device pixels,
// and the layer is only that large.
void RasterCanvas::Highlight(const std::vector<QPoint> &points, bool lighten)
{
    if (!m_target || points.size() < 2)
        return;
    const int w = std::max(1, Pen.Width);
    const int pad = w / 2 + 2;
    int l = points.front().x(), t = points.front().y(), r = l, b = t;
    for (const QPoint &pt : points) {
        l = std::min(l, pt.x());
        r = std::max(r, pt.x());
        t = std::min(t, pt.y());
        b = std::max(b, pt.y());
    }
    QRect area = QRect(QPoint(l, t), QPoint(r, b)).adjusted(-pad, -pad, pad, pad);
    area &= QRect(QPoint(0, 0), m_target->deviceIndependentSize().toSize());
    if (!m_clip.isEmpty())
        area &= m_clip.boundingRect();
    if (area.isEmpty())
        return;
    const qreal ratio = dpr();
    const QRect dev = devicePixels(area, ratio).intersected(m_target->rect());
    if (dev.isEmpty())
        return;
    // The path is first laid fully opaque on a layer of its own and that layer is
    // blended once, so overlapping parts of the path cannot stack up. Since the layer
    // holds one solid colour, only the segments that reach the area need drawing.
    QImage layer(dev.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        // Points are scaled first and then shifted: at ratio 2 with dev.left() 20, logical x 15
        // lands on layer column 10.
        lp.translate(-dev.left(), -dev.top());
        lp.scale(ratio, ratio);
        lp.setPen(QPen(toQColor(Pen.Color), w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (std::size_t i = 1; i < points.size(); ++i) {
            const QRect seg = QRect(points[i - 1], points[i]).normalized().adjusted(-pad, -pad, pad, pad);
            if (seg.intersects(area))
                lp.drawLine(points[i - 1], points[i]);
        }
    }
    // Set only after drawing, because a painter opened on an image with a ratio scales by it too,
    // and the stroke would be scaled twice.
    layer.setDevicePixelRatio(ratio);
    QPainter p;
    begin(p);
    // Multiply darkens: yellow ink on white takes blue from 255 to 0, and half opacity leaves
    // about 128. Lighten keeps the brighter value of each channel, so ink shows on a dark ground.
    p.setCompositionMode(lighten ? QPainter::CompositionMode_Lighten : QPainter::CompositionMode_Multiply);
    p.setOpacity(0.5);
    p.drawImage(QPointF(dev.left() / ratio, dev.top() / ratio), layer);
    p.end();
    addDamage(area);
}
