// Picture panel widget: paints its capture stretched smoothly over its whole area and
// passes its pointer events, in its own pixels, to the overlay's panel handlers.
#include "PicturePanel.h"
#include "CaptureHost.h"
#include "platform/MouseInput.h"

#include <QMouseEvent>
#include <QPainter>

PicturePanel::PicturePanel(CaptureHost *host, const QImage &picture) : QWidget(host->overlay()), m_form(host), m_picture(picture)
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
