// The system clipboard through Qt.
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

bool copyImageToClipboard(const QImage &picture)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || picture.isNull())
        return false;
    QImage plain = picture;
    plain.setDevicePixelRatio(1.0); // other programs paste it pixel for pixel
    clipboard->setImage(plain, QClipboard::Clipboard);
    return true;
}
