// The six shape kinds: how each is drawn, how a pointer position hits it and which
// pixels it may cover. Products of coordinates are taken in 64 bits so that far-off
// points cannot overflow them.
#include "Unit.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using i64 = std::int64_t;

// The arrow head's half-angle, a hair below pi/6 as the head has always been drawn.
constexpr double kBarbAngle = 3.1415926 / 6;

// True when the distance from p to the segment a-b is under 5 pixels and p's foot on
// the line falls strictly between the ends. Used for lines too thin or too flat for
// the slope rule, which can never hit them.
bool nearSegment(i64 ax, i64 ay, i64 bx, i64 by, i64 px, i64 py)
{
    const double ux = double(bx - ax), uy = double(by - ay);
    const double len2 = ux * ux + uy * uy;
    if (len2 == 0)
        return false;
    const double vx = double(px - ax), vy = double(py - ay);
    const double along = ux * vx + uy * vy;
    if (along <= 0 || along >= len2)
        return false;
    const double cross = ux * vy - uy * vx;
    return cross * cross < 25.0 * len2;
}

// Segments of their own widths: at once on a raster canvas, one by one on any other
// (each at its whole number of pixels).
void drawSegments(Canvas &canvas, const std::vector<WidthSegment> &segments)
{
    if (auto *raster = dynamic_cast<RasterCanvas *>(&canvas)) {
        raster->VaryingSegments(segments);
        return;
    }
    for (const WidthSegment &s : segments) {
        canvas.Pen.Width = std::max(1, int(std::lround(s.width)));
        canvas.MoveTo(s.a.x(), s.a.y());
        canvas.LineTo(s.b.x(), s.b.y());
    }
}

} // namespace

// ---- UnitLine ----

UnitLine::UnitLine()
{
    Kind = 1;
}

bool UnitLine::HitTest(int px, int py) const
{
    const i64 x = px, y = py;
    const i64 width = std::llabs(i64(X2) - X1), height = std::llabs(i64(Y2) - Y1);
    if (width < 2 || height < 2)
        return nearSegment(X1, Y1, X2, Y2, x, y);
    if ((x - X2) * (x - X1) >= 0)
        return false;
    if ((y - Y2) * (y - Y1) >= 0)
        return false;
    // Distance to the infinite line through the ends, kept in single precision.
    const float k = float(i64(Y2) - Y1) / float(i64(X2) - X1);
    const float h = float(y - Y2) - float(x - X2) * k;
    const float d = h * h / (k * k + 1.0f);
    return d < 25.0f;
}

void UnitLine::Draw(Canvas &canvas)
{
    withPen(canvas, [&] {
        canvas.MoveTo(X1, Y1);
        canvas.LineTo(X2, Y2);
    });
}

QRect UnitLine::Bounds() const
{
    return strokeBox(X1, Y1, X2, Y2);
}

std::vector<std::vector<QPoint>> UnitLine::Outline() const
{
    return {{QPoint(X1, Y1), QPoint(X2, Y2)}};
}

// ---- UnitRect ----

UnitRect::UnitRect()
{
    Kind = 2;
}

bool UnitRect::HitTest(int x, int y) const
{
    return boxEdgeHit(x, y);
}

void UnitRect::Draw(Canvas &canvas)
{
    withPen(canvas, [&] { canvas.Rectangle(X1, Y1, X2, Y2); });
}

QRect UnitRect::Bounds() const
{
    return strokeBox(X1, Y1, X2, Y2);
}

std::vector<std::vector<QPoint>> UnitRect::Outline() const
{
    const QPoint p1(X1, Y1), p2(X2, Y2), q1(X2, Y1), q2(X1, Y2);
    return {{p1, q1, p2, q2, p1}};
}

// ---- UnitCecle ----

UnitCecle::UnitCecle()
{
    Kind = 6;
}

bool UnitCecle::HitTest(int x, int y) const
{
    return boxEdgeHit(x, y);
}

void UnitCecle::Draw(Canvas &canvas)
{
    withPen(canvas, [&] { canvas.Ellipse(X1, Y1, X2, Y2); });
}

QRect UnitCecle::Bounds() const
{
    const QRect box = strokeBox(X1, Y1, X2, Y2);
    if (Pen.Width > 1)
        return box;
    // The raster canvas draws very flat 1-pixel ellipses with spikes running past
    // their box along the long axis (up to about a tenth of its length).
    const int spike = std::max(std::abs(X2 - X1), std::abs(Y2 - Y1)) / 6 + 2;
    return box.adjusted(-spike, -spike, spike, spike);
}

std::vector<std::vector<QPoint>> UnitCecle::Outline() const
{
    const QPointF centre = QPointF(QPoint(X1, Y1) + QPoint(X2, Y2)) / 2;
    const double rx = std::abs(X2 - X1) / 2.0, ry = std::abs(Y2 - Y1) / 2.0;
    std::vector<QPoint> ring;
    constexpr int kSteps = 72;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = 2 * M_PI * i / kSteps;
        ring.push_back((centre + QPointF(rx * std::cos(a), ry * std::sin(a))).toPoint());
    }
    return {ring};
}

// ---- UnitText ----

UnitText::UnitText()
{
    Kind = 7;
    ++LiveTexts;
}

UnitText::~UnitText()
{
    --LiveTexts;
    delete Box.data();
}

void UnitText::SetShown(bool shown)
{
    // A box off the page is emptied as well as hidden; its text waits here for the
    // box to come back.
    if (!Box || shown == !Box->isHidden())
        return;
    if (shown) {
        Box->setText(HiddenText);
        HiddenText.clear();
        Box->show();
    } else {
        HiddenText = Box->text();
        Box->clear();
        Box->hide();
    }
}

bool UnitText::HitTest(int x, int y) const
{
    return boxEdgeHit(x, y);
}

UnitText::Placement UnitText::placement() const
{
    return placementFor(X1, Y1, X2, Y2);
}

UnitText::Placement UnitText::placementFor(int x1, int y1, int x2, int y2)
{
    const int left = std::min(x1, x2), top = std::min(y1, y2);
    const int width = std::abs(x2 - x1), height = std::abs(y2 - y1);
    return {left, top, width, height / 2};
}

int UnitText::boxHeight(int fontPoints)
{
    QFont font(QStringLiteral("黑体"));
    TFont size;
    size.Size = fontPoints;
    font.setPixelSize(std::max(1, size.PixelHeight()));
    return QFontMetrics(font).height() + 6;
}

void UnitText::Draw(Canvas &)
{
    // The box, not the canvas, shows a text shape; the canvas pen is left alone.
    if (Box) {
        const Placement p = placement();
        QFont font(QStringLiteral("黑体"));
        TFont size;
        size.Size = p.fontPoints;
        font.setPixelSize(std::max(1, size.PixelHeight()));
        Box->setFrame(false);
        if (Box->font() != font)
            Box->setFont(font);
        // A flat single-line box keeps its height fitted to its font.
        Box->setGeometry(p.left, p.top, p.width, boxHeight(p.fontPoints));
    }
    if (Armed)
        *Armed = true;
}

// ---- Unitpoint ----

Unitpoint::Unitpoint()
{
    Kind = 8;
}

bool Unitpoint::HitTest(int x, int y) const
{
    return boxEdgeHit(x, y);
}

void Unitpoint::Draw(Canvas &canvas)
{
    withPen(canvas, [&] {
        canvas.MoveTo(X1, Y1);
        canvas.LineTo(X2, Y2);
    });
}

QRect Unitpoint::Bounds() const
{
    return strokeBox(X1, Y1, X2, Y2);
}

std::vector<std::vector<QPoint>> Unitpoint::Outline() const
{
    return {{QPoint(X1, Y1), QPoint(X2, Y2)}};
}

// ---- Unittop ----

Unittop::Unittop()
{
    Kind = 9;
}

bool Unittop::HitTest(int x, int y) const
{
    return boxEdgeHit(x, y);
}

namespace {

// One barb end: a tenth of the shaft, pointing back from the tip, turned by angle.
// The tenth is an integer division, so shafts under 10 pixels on both axes get none.
TPoint barbEnd(int x1, int y1, int x2, int y2, double angle)
{
    const int dx = x2 - x1, dy = y2 - y1;
    const int vx = (-dx) / 10, vy = (-dy) / 10;
    const double c = std::cos(angle), s = std::sin(angle);
    const double ax = c * vx + s * vy;
    const double ay = -vx * s + c * vy;
    return {int(std::trunc(x2 + ax)), int(std::trunc(y2 + ay))};
}

} // namespace

TPoint Unittop::BarbA() const
{
    return barbEnd(X1, Y1, X2, Y2, kBarbAngle);
}

TPoint Unittop::BarbB() const
{
    return barbEnd(X1, Y1, X2, Y2, -kBarbAngle);
}

void Unittop::Draw(Canvas &canvas)
{
    const int dx = X2 - X1, dy = Y2 - Y1;
    const TPoint a = BarbA(), b = BarbB();
    withPen(canvas, [&] {
        canvas.MoveTo(X1, Y1);
        canvas.LineTo(X1 + dx, Y1 + dy);
        canvas.LineTo(a.x, a.y);
        canvas.MoveTo(X2, Y2);
        canvas.LineTo(b.x, b.y);
    });
}

QRect Unittop::Bounds() const
{
    const TPoint a = BarbA(), b = BarbB();
    const int l = std::min({X1, X2, a.x, b.x}), r = std::max({X1, X2, a.x, b.x});
    const int t = std::min({Y1, Y2, a.y, b.y}), bt = std::max({Y1, Y2, a.y, b.y});
    return strokeBox(l, t, r, bt);
}

std::vector<std::vector<QPoint>> Unittop::Outline() const
{
    const QPoint p1(X1, Y1), p2(X2, Y2);
    const TPoint a = BarbA(), b = BarbB();
    return {{p1, p2, QPoint(a.x, a.y)}, {p2, QPoint(b.x, b.y)}};
}

// ---- UnitStroke ----

UnitStroke::UnitStroke()
{
    Kind = 4;
}

void UnitStroke::AddPoint(int x, int y)
{
    if (m_points.empty()) {
        SetStart(x, y);
        m_box = QRect(x, y, 1, 1);
    } else {
        m_box = m_box.united(QRect(x, y, 1, 1));
    }
    SetEnd(x, y);
    m_points.emplace_back(x, y);
    if (!m_widths.empty())
        m_widths.push_back(m_widths.back());
    m_chunkBoxes.clear();
}

void UnitStroke::AddPoint(int x, int y, float width)
{
    // A stroke's first varying width makes every earlier point the pen's width.
    if (m_widths.size() < m_points.size())
        m_widths.resize(m_points.size(), float(Pen.Width));
    AddPoint(x, y);
    m_widths.resize(m_points.size(), width);
    m_widths.back() = width;
    m_widest = std::max(m_widest, width);
}

void UnitStroke::SetWidths(std::vector<float> widths)
{
    m_widths = std::move(widths);
    widthsChanged();
}

void UnitStroke::widthsChanged()
{
    if (!m_widths.empty())
        m_widths.resize(m_points.size(), m_widths.back());
    m_widest = m_widths.empty() ? 0 : *std::max_element(m_widths.begin(), m_widths.end());
}

int UnitStroke::InkWidth() const
{
    return m_widths.empty() ? Pen.Width : std::max(1, int(std::ceil(m_widest)));
}

void UnitStroke::appendSegment(std::size_t i, std::vector<WidthSegment> &out) const
{
    const QPoint a = m_points[i - 1], b = m_points[i];
    const double wa = m_widths[i - 1], wb = m_widths[i];
    // A segment whose ends differ by more than a pixel in width is drawn in pieces of
    // their own widths in between, so a quick stroke's few long segments, and the brush's
    // end, still narrow smoothly instead of in steps.
    const int length = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    const int pieces = std::clamp(int(std::ceil(std::abs(wb - wa))), 1, std::min(kMostPieces, std::max(1, length / 2)));
    QPoint from = a;
    for (int k = 1; k <= pieces; ++k) {
        const QPoint to = k == pieces ? b : a + (b - a) * k / pieces;
        const double t = (k - 0.5) / pieces;
        out.push_back({from, to, wa + (wb - wa) * t});
        from = to;
    }
}

void UnitStroke::DrawNewest(Canvas &canvas)
{
    const std::size_t n = m_points.size();
    if (n < 2)
        return;
    withPen(canvas, [&] {
        if (m_widths.empty()) {
            canvas.MoveTo(m_points[n - 2].x(), m_points[n - 2].y());
            canvas.LineTo(m_points[n - 1].x(), m_points[n - 1].y());
            return;
        }
        std::vector<WidthSegment> pieces;
        appendSegment(n - 1, pieces);
        drawSegments(canvas, pieces);
    });
}

const std::vector<QRect> &UnitStroke::ChunkBoxes() const
{
    if (m_chunkBoxes.empty() && m_points.size() >= 2) {
        m_chunkBoxes.reserve((m_points.size() - 2) / kChunkSegments + 1);
        for (std::size_t first = 0; first + 1 < m_points.size(); first += kChunkSegments) {
            const std::size_t last = std::min(first + kChunkSegments, m_points.size() - 1);
            int l = m_points[first].x(), r = l, t = m_points[first].y(), b = t;
            for (std::size_t i = first + 1; i <= last; ++i) {
                l = std::min(l, m_points[i].x());
                r = std::max(r, m_points[i].x());
                t = std::min(t, m_points[i].y());
                b = std::max(b, m_points[i].y());
            }
            m_chunkBoxes.emplace_back(QPoint(l, t), QPoint(r, b));
        }
    }
    return m_chunkBoxes;
}

void UnitStroke::SetPoints(std::vector<QPoint> points, std::vector<float> widths)
{
    m_points = std::move(points);
    m_widths = std::move(widths);
    widthsChanged();
    m_chunkBoxes.clear();
    if (m_points.empty()) {
        m_box = QRect();
        return;
    }
    int l = m_points.front().x(), r = l, t = m_points.front().y(), b = t;
    for (const QPoint &p : m_points) {
        l = std::min(l, p.x());
        r = std::max(r, p.x());
        t = std::min(t, p.y());
        b = std::max(b, p.y());
    }
    m_box = QRect(QPoint(l, t), QPoint(r, b));
    SetStart(m_points.front().x(), m_points.front().y());
    SetEnd(m_points.back().x(), m_points.back().y());
}

void UnitStroke::Draw(Canvas &canvas)
{
    if (m_points.size() < 2)
        return;
    auto *raster = dynamic_cast<RasterCanvas *>(&canvas);
    const int pad = InkWidth() / 2 + 2;
    withinKeep(canvas, [&] {
        // On a clipped canvas (a repaint of a small area) only the segments that can reach
        // what is left of the area once the erased part is taken out are drawn: a long
        // stroke crossing it costs a few segments, not all.
        const QRegion reach = raster ? raster->clipRegion() : QRegion();
        const auto reaches = [&](const QPoint &a, const QPoint &b) {
            return reach.isEmpty() || reach.intersects(QRect(a, b).normalized().adjusted(-pad, -pad, pad, pad));
        };
        if (!m_widths.empty()) {
            // Each segment round-ended at its own width: the ends of neighbours overlap,
            // so the width changes smoothly along the stroke.
            const QRect area = reach.boundingRect();
            const std::vector<QRect> *runs = reach.isEmpty() ? nullptr : &ChunkBoxes();
            std::vector<WidthSegment> segments;
            for (std::size_t i = 1; i < m_points.size(); ++i) {
                if (runs && (i - 1) % kChunkSegments == 0 &&
                    !(*runs)[(i - 1) / kChunkSegments].adjusted(-pad, -pad, pad, pad).intersects(area)) {
                    i += kChunkSegments - 1;
                    continue;
                }
                if (reaches(m_points[i - 1], m_points[i]))
                    appendSegment(i, segments);
            }
            withPen(canvas, [&] { drawSegments(canvas, segments); });
            return;
        }
        if (raster && Pen.Width > 1 && Pen.Mode != pmNot) {
            // A wide pen's segments are drawn by one painter: a long stroke repainted in
            // pieces costs one set-up, not one per segment.
            // Runs of segments whose box is far from the area are passed over whole.
            const QRect area = reach.boundingRect();
            const std::vector<QRect> *runs = reach.isEmpty() ? nullptr : &ChunkBoxes();
            std::vector<std::pair<QPoint, QPoint>> segments;
            for (std::size_t i = 1; i < m_points.size(); ++i) {
                if (runs && (i - 1) % kChunkSegments == 0 &&
                    !(*runs)[(i - 1) / kChunkSegments].adjusted(-pad, -pad, pad, pad).intersects(area)) {
                    i += kChunkSegments - 1;
                    continue;
                }
                if (reaches(m_points[i - 1], m_points[i]))
                    segments.emplace_back(m_points[i - 1], m_points[i]);
            }
            withPen(canvas, [&] { raster->WideSegments(segments); });
            return;
        }
        withPen(canvas, [&] {
            canvas.MoveTo(m_points.front().x(), m_points.front().y());
            for (std::size_t i = 1; i < m_points.size(); ++i) {
                const QPoint &a = m_points[i - 1], &b = m_points[i];
                if (!reaches(a, b)) {
                    canvas.MoveTo(b.x(), b.y());
                    continue;
                }
                canvas.LineTo(b.x(), b.y());
            }
        });
    });
}

QRect UnitStroke::Bounds() const
{
    if (m_points.size() < 2)
        return QRect();
    if (!m_widths.empty()) {
        const int pad = InkWidth() / 2 + 2;
        return m_box.adjusted(-pad, -pad, pad, pad);
    }
    return strokeBox(m_box.left(), m_box.top(), m_box.right(), m_box.bottom());
}

std::vector<std::vector<QPoint>> UnitStroke::Outline() const
{
    return {m_points};
}

void UnitStroke::MoveBy(int dx, int dy)
{
    Unit::MoveBy(dx, dy);
    for (QPoint &p : m_points)
        p += QPoint(dx, dy);
    m_box.translate(dx, dy);
    for (QRect &box : m_chunkBoxes)
        box.translate(dx, dy);
    Erased.translate(dx, dy);
}

void UnitStroke::Scale(double sx, double sy)
{
    Unit::Scale(sx, sy);
    std::vector<QPoint> points;
    points.swap(m_points);
    // The ink keeps its widths, as the pen keeps its width.
    std::vector<float> widths;
    widths.swap(m_widths);
    for (const QPoint &p : points)
        AddPoint(int(std::lround(p.x() * sx)), int(std::lround(p.y() * sy)));
    m_points.shrink_to_fit();
    m_widths = std::move(widths);
    widthsChanged();
    // What the eraser took stays taken where the ink now lies.
    Erased = QTransform::fromScale(sx, sy).map(Erased);
}

bool UnitStroke::HitTest(int x, int y) const
{
    // Within 5 pixels of any of its segments, ends included.
    if (m_points.size() < 2 || !m_box.adjusted(-5, -5, 5, 5).contains(x, y))
        return false;
    if (Erased.contains(QPoint(x, y)))
        return false;
    for (std::size_t i = 1; i < m_points.size(); ++i) {
        const double ax = m_points[i - 1].x(), ay = m_points[i - 1].y();
        const double ux = m_points[i].x() - ax, uy = m_points[i].y() - ay;
        const double vx = x - ax, vy = y - ay;
        const double len2 = ux * ux + uy * uy;
        const double t = len2 > 0 ? std::clamp((ux * vx + uy * vy) / len2, 0.0, 1.0) : 0.0;
        const double dx = vx - t * ux, dy = vy - t * uy;
        if (dx * dx + dy * dy < 25.0)
            return true;
    }
    return false;
}
