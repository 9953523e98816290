// A floating picture on the overlay: shows its capture stretched smoothly to its size
// and hands its pointer events to the overlay's shared panel handlers.
#pragma once

#include <QImage>
#include <QWidget>

class CaptureHost;

class PicturePanel : public QWidget {
    Q_OBJECT
public:
    PicturePanel(CaptureHost *host, const QImage &picture);
    const QImage &picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    CaptureHost *m_form;
    QImage m_picture;
};
