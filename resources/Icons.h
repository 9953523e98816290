// The program's own art, drawn in code at twice the shown size so it stays sharp on
// high-resolution screens: the menu icon lists and the About picture.
#pragma once

#include <QIcon>
#include <QImage>

namespace Icons {
// Icon `index` of image list 2 or 4, shown at 32x32.
QIcon imageListIcon(int list, int index);
// Picture 0 of image list 1: the 60x85 About picture.
QImage aboutPicture();
} // namespace Icons
