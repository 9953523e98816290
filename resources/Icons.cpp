// Icon art (to be completed).
#include "Icons.h"

namespace Icons {
QIcon imageListIcon(int, int) { return {}; }
QImage aboutPicture()
{
    QImage img(60, 85, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}
} // namespace Icons
