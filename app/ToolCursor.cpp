// The tools' cursors and the filter that applies them.
#include "ToolCursor.h"

#include "Form1.h"
#include "platform/Screen.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <algorithm>
#include <functional>

namespace {

// A 32x32 picture drawn black with a white rim (it shows on dark and light slides), at
// the screen's device-pixel ratio.
QCursor drawnCursor(qreal ratio, QPoint hotSpot, const std::function<void(QPainter &)> &draw)
{
    ratio = std::max<qreal>(1.0, ratio);
    const int side = qRound(32 * ratio);
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(ratio, ratio);
    draw(p);
    p.end();
    picture.setDevicePixelRatio(ratio);
    return QCursor(picture, hotSpot.x(), hotSpot.y());
}

void outlined(QPainter &p, const QPainterPath &path, const QColor &fill)
{
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setPen(QPen(Qt::black, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(fill);
    p.drawPath(path);
}

QCursor markerCursor(qreal ratio)
{
    // A marker with a broad slanted tip at the hot spot, its barrel running down-right.
    return drawnCursor(ratio, {2, 2}, [](QPainter &p) {
        QPainterPath tip;
        tip.moveTo(1, 4);
        tip.lineTo(4, 1);
        tip.lineTo(11, 6);
        tip.lineTo(6, 11);
        tip.closeSubpath();
        QPainterPath barrel;
        barrel.moveTo(8, 4);
        barrel.lineTo(4, 8);
        barrel.lineTo(22, 28);
        barrel.lineTo(28, 22);
        barrel.closeSubpath();
        outlined(p, barrel, QColor(250, 220, 40));
        outlined(p, tip, QColor(40, 40, 40));
    });
}

QCursor eraserCursor(qreal ratio)
{
    // An eraser block tilted over its rubbing corner, the hot spot at the block's centre
    // (the round eraser drawn on the page shows how far it reaches).
    return drawnCursor(ratio, {16, 16}, [](QPainter &p) {
        p.translate(16, 16);
        p.rotate(-30);
        QPainterPath block;
        block.addRoundedRect(QRectF(-11, -6, 22, 12), 2, 2);
        outlined(p, block, QColor(240, 140, 160));
        QPainterPath band;
        band.addRect(QRectF(1, -6, 4, 12));
        outlined(p, band, QColor(60, 90, 200));
    });
}

QCursor laserCursor(qreal ratio)
{
    // The laser's own dot, centred on the hot spot.
    return drawnCursor(ratio, {16, 16}, [](QPainter &p) {
        QPainterPath dot;
        dot.addEllipse(QPointF(16, 16), 5, 5);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(QColor(230, 20, 20));
        p.drawPath(dot);
    });
}

} // namespace

QCursor toolCursor(int tool, qreal ratio)
{
    switch (tool) {
    case ToolMove:
        return QCursor(Qt::SizeAllCursor);
    case ToolLine:
    case ToolRect:
    case ToolEllipse:
    case ToolChain:
    case ToolArrow:
    case ToolCapture:
        return QCursor(Qt::CrossCursor);
    case ToolText:
        return QCursor(Qt::IBeamCursor);
    case ToolEraser:
        return eraserCursor(ratio);
    case ToolHighlighter:
        return markerCursor(ratio);
    case ToolLaser:
        return laserCursor(ratio);
    default:
        // The pen, and the first moments before a tool is set.
        return quillCursor(ratio);
    }
}

ToolCursor::ToolCursor(TForm1 &form) : QObject(&form), m_form(form)
{
    form.installEventFilter(this);
    sync();
}

void ToolCursor::sync(bool force)
{
    // The canvas has the scale of the screen the overlay covers, also before its window
    // is shown there.
    const qreal ratio = m_form.canvasImage().devicePixelRatio();
    if (!force && m_form.Tool == m_tool && ratio == m_ratio)
        return;
    m_tool = m_form.Tool;
    m_ratio = ratio;
    m_form.setCursor(toolCursor(m_tool, ratio));
}

bool ToolCursor::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::TabletMove:
    case QEvent::TabletEnterProximity:
    case QEvent::ScreenChangeInternal:
        sync();
        break;
    default:
        break;
    }
    return false;
}
