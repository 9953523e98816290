// The program's own art, drawn in code at twice the shown size so it stays sharp on
// high-resolution screens: the menu icon lists and the About picture.
#pragma once

#include <QIcon>
#include <QImage>
#include <utility>
#include <vector>

namespace Icons {
// Icon `index` of image list 2 or 4, shown at 32x32. An index without art gives a
// null icon.
QIcon imageListIcon(int list, int index);
// The same icon as a picture of size x size device pixels on a transparent ground.
QImage imageListPicture(int list, int index, int size);
// Every (list, index) that has art, in list then index order.
std::vector<std::pair<int, int>> drawnIcons();
// Picture 0 of image list 1: the About picture, 60x85 logical pixels. With a ratio
// above 1 it is drawn with that many device pixels per logical pixel.
QImage aboutPicture(qreal devicePixelRatio = 1.0);
} // namespace Icons
