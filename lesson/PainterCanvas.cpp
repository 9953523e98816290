// The vector canvas: the same geometry as the raster canvas (a box's outline centred on
// its outermost pixels, round pen ends), given to QPainter as paths instead of pixels.
#include "PainterCanvas.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

// Rectangle(10,10,20,15) gives a box at 10.5, 10.5 of size 9 x 4, from the centre of pixel 10 to
// that of pixel 19. Corners may come in either order, and an empty box gets size zero, not a
// negative one.
QRectF outlineBox(int x1, int y1, int x2, int y2)
{
    // The box covers l..r-1 and t..b-1; its outline runs through those pixels' centres.
    const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
    return QRectF(l + 0.5, t + 0.5, std::max(0, r - l - 1), std::max(0, b - t - 1));
}

// Decides whether a further segment may join the waiting path, which is stroked in one go and so
// can have only one pen.
bool samePen(const TPen &a, const TPen &b)
{
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style;
}

} // namespace

PainterCanvas::PainterCanvas(QPainter &painter, const QRect &area) : m_painter(painter), m_area(area)
{
    m_painter.setRenderHint(QPainter::Antialiasing, true);
}

PainterCanvas::~PainterCanvas()
{
    // The painter must outlive the canvas, since a path still waiting is drawn here.
    flush();
}

QPen PainterCanvas::qpen() const
{
    QPen pen(toQColor(Pen.Color), std::max(1, Pen.Width), Pen.Style == psDot ? Qt::DotLine : Qt::SolidLine,
             Qt::RoundCap, Qt::RoundJoin);
    return pen;
}

// The other drawing methods call this first, so that waiting lines land beneath what is drawn
// after them.
void PainterCanvas::flush()
{
    if (!m_pathOpen)
        return;
    // qpen() reads Pen, which the caller may have changed since the path began, so the path's own
    // pen is lent to it and the caller's is put back afterwards.
    const TPen saved = Pen;
    Pen = m_pathPen;
    m_painter.setPen(qpen());
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(m_path);
    Pen = saved;
    m_path = QPainterPath();
    m_pathOpen = false;
}

void PainterCanvas::MoveTo(int x, int y)
{
    Canvas::MoveTo(x, y);
}

void PainterCanvas::LineTo(int x, int y)
{
    const QPointF from(m_penPos.x + 0.5, m_penPos.y + 0.5), to(x + 0.5, y + 0.5);
    // Only positions and pens are compared, so a MoveTo to the path's end does not break the
    // chain: LineTo 5,5, MoveTo 5,5, LineTo 9,5 is still one path.
    if (!m_pathOpen || !samePen(m_pathPen, Pen) || m_path.currentPosition() != from) {
        flush();
        m_path.moveTo(from);
        m_pathPen = Pen;
        m_pathOpen = true;
    }
    m_path.lineTo(to);
    m_penPos = {x, y};
}

void PainterCanvas::Rectangle(int x1, int y1, int x2, int y2)
{
    flush();
    m_painter.setPen(qpen());
    m_painter.setBrush(Brush.Style() == bsSolid ? QBrush(toQColor(Brush.Color())) : QBrush(Qt::NoBrush));
    m_painter.drawRect(outlineBox(x1, y1, x2, y2));
}

void PainterCanvas::Ellipse(int x1, int y1, int x2, int y2)
{
    flush();
    m_painter.setPen(qpen());
    m_painter.setBrush(Brush.Style() == bsSolid ? QBrush(toQColor(Brush.Color())) : QBrush(Qt::NoBrush));
    m_painter.drawEllipse(outlineBox(x1, y1, x2, y2));
}

void PainterCanvas::TextOut(int x, int y, const QString &text)
{
    flush();
    QFont f(Font.Name);
    f.setPixelSize(std::max(1, Font.PixelHeight()));
    m_painter.setFont(f);
    m_painter.setPen(toQColor(Font.Color));
    // drawText places the baseline, so the ascent is added to y, which is the top of the text.
    m_painter.drawText(QPointF(x, y + QFontMetricsF(f).ascent()), text);
}

int PainterCanvas::TextWidth(const QString &text)
{
    QFont f(Font.Name);
    f.setPixelSize(std::max(1, Font.PixelHeight()));
    return QFontMetrics(f).horizontalAdvance(text);
}

int PainterCanvas::TextHeight(const QString &)
{
    QFont f(Font.Name);
    f.setPixelSize(std::max(1, Font.PixelHeight()));
    return QFontMetrics(f).height();
}

void PainterCanvas::FillRect(const TRect &r)
{
    flush();
    // QRect includes its second corner, so Left 0 and Right 10 fill pixels 0 to 9.
    m_painter.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right - 1, r.Bottom - 1)), toQColor(Brush.Color()));
}

void PainterCanvas::Draw(int x, int y, const QImage &picture)
{
    flush();
    m_painter.drawImage(QPointF(x, y), picture);
}

void PainterCanvas::CopyRect(const TRect &dest, const QImage &src, const TRect &srcRect)
{
    flush();
    m_painter.drawImage(QRectF(dest.Left, dest.Top, dest.Width(), dest.Height()), src,
                        QRectF(srcRect.Left, srcRect.Top, srcRect.Width(), srcRect.Height()));
}

void PainterCanvas::Highlight(const std::vector<QPoint> &points, bool lighten)
{
    if (points.size() < 2)
        return;
    flush();
    QPainterPath path(QPointF(points.front()) + QPointF(0.5, 0.5));
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(QPointF(points[i]) + QPointF(0.5, 0.5));
    // The reduced opacity must not leak into later items, so the painter's state is saved around
    // the stroke.
    m_painter.save();
    m_painter.setOpacity(lighten ? 0.35 : 0.5);
    m_painter.setPen(qpen());
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawPath(path);
    m_painter.restore();
}
