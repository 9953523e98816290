// Picture panel widget (to be completed).
#include "PicturePanel.h"
#include "app/Form1.h"

#include <QMouseEvent>
#include <QPainter>

PicturePanel::PicturePanel(TForm1 *form, const QImage &picture) : QWidget(form), m_form(form), m_picture(picture)
{
    setMouseTracking(true);
}

void PicturePanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(rect(), m_picture);
}

void PicturePanel::mousePressEvent(QMouseEvent *) {}
void PicturePanel::mouseMoveEvent(QMouseEvent *) {}
void PicturePanel::mouseReleaseEvent(QMouseEvent *) {}
