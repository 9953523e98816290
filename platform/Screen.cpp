// Screen grab, display check and the pen cursor.
#include "Screen.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#ifdef QUORVEL_HAVE_X11
#include <X11/Xlib.h>
#endif

QImage grabPrimaryScreen()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    QImage img = screen->grabWindow(0).toImage();
    if (img.isNull())
        return {};
    if (img.format() != QImage::Format_RGB32)
        img = img.convertToFormat(QImage::Format_RGB32);
    return img;
}

bool displayAvailable(QString &why)
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb"))
        return true; // another platform plugin was asked for explicitly; let Qt decide
#ifdef QUORVEL_HAVE_X11
    const QByteArray display = qgetenv("DISPLAY");
    if (display.isEmpty()) {
        why = QStringLiteral("no X display: DISPLAY is not set (on Wayland, run with XWayland)");
        return false;
    }
    Display *d = XOpenDisplay(display.constData());
    if (!d) {
        why = QStringLiteral("cannot open X display %1").arg(QString::fromLocal8Bit(display));
        return false;
    }
    XCloseDisplay(d);
#endif
    return true;
}

QCursor quillCursor()
{
    // A slanted pen: the nib at the top-left pixel, the barrel running down-right.
    // Drawn black with a white rim so it shows on dark and light slides alike.
    QBitmap bits(32, 32), mask(32, 32);
    bits.fill(Qt::color0);
    mask.fill(Qt::color0);
    QPainter pb(&bits), pm(&mask);
    const QPolygon barrel({QPoint(3, 7), QPoint(7, 3), QPoint(27, 23), QPoint(23, 27)});
    const QPolygon nib({QPoint(0, 0), QPoint(7, 3), QPoint(3, 7)});
    pm.setPen(QPen(Qt::color1, 3));
    pm.setBrush(Qt::color1);
    pm.drawPolygon(barrel);
    pm.drawPolygon(nib);
    pb.setPen(QPen(Qt::color1, 1));
    pb.setBrush(Qt::color1);
    pb.drawPolygon(nib);
    pb.setBrush(Qt::NoBrush);
    pb.drawPolygon(barrel);
    pb.drawLine(5, 5, 25, 25);
    pb.drawPoint(0, 0);
    pm.drawPoint(0, 0);
    pb.end();
    pm.end();
    return QCursor(bits, mask, 0, 0);
}
