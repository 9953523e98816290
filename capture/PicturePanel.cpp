// Picture panel widget: paints its capture stretched smoothly over its whole area and
// passes its pointer events, in its own pixels, to the overlay's panel handlers.
#include "PicturePanel.h"
#include "app/Form1.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

TShiftState shiftOf(const QMouseEvent *e)
{
    TShiftState s = 0;
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    return s;
}

TMouseButton buttonOf(const QMouseEvent *e)
{
    switch (e->button()) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    default:
        return mbMiddle;
    }
}

} // namespace

PicturePanel::PicturePanel(TForm1 *form, const QImage &picture) : QWidget(form), m_form(form), m_picture(picture)
{
    setObjectName(QStringLiteral("Image0"));
    setMouseTracking(true);
    // The picture covers every pixel, so nothing needs clearing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PicturePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect(), m_picture);
}

// Accepted here so the overlay beneath never sees a press meant for the panel.
void PicturePanel::mousePressEvent(QMouseEvent *e)
{
    e->accept();
    const QPoint pos = e->position().toPoint();
    m_form->Image0MouseDown(this, buttonOf(e), shiftOf(e), pos.x(), pos.y());
}

void PicturePanel::mouseMoveEvent(QMouseEvent *e)
{
    e->accept();
    const QPoint pos = e->position().toPoint();
    m_form->Image0MouseMove(this, shiftOf(e), pos.x(), pos.y());
}

void PicturePanel::mouseReleaseEvent(QMouseEvent *e)
{
    e->accept();
    const QPoint pos = e->position().toPoint();
    m_form->Image0MouseUp(this, buttonOf(e), shiftOf(e), pos.x(), pos.y());
}
