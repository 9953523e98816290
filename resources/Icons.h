// The program's pictures: the menu and toolbar icons and the About picture, SVG files
// in the program's Qt resource (:/icons), drawn at the size and pixel ratio asked for.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>
#include <utility>
#include <vector>

class QPainter;
class QRectF;

namespace Icons {
// Icon `index` of image list 2 or 4, shown at 32x32. An index without art gives a
// null icon.
QIcon imageListIcon(int list, int index);
// The same icon as a picture of size x size device pixels on a transparent ground.
QImage imageListPicture(int list, int index, int size);
// Every (list, index) that has art, in list then index order.
std::vector<std::pair<int, int>> drawnIcons();
// The name of the art of (list, index) in the icon set; empty when it has none.
QString imageListArt(int list, int index);
// Picture 0 of image list 1: the About picture, 60x85 logical pixels. With a ratio
// above 1 it is drawn with that many device pixels per logical pixel.
QImage aboutPicture(qreal devicePixelRatio = 1.0);

// The art called `name` (a file of the icon set without its .svg) as a picture of
// size x size device pixels on a transparent ground; null when there is no such art.
QImage picture(const QString &name, int size);
// Draws the art called `name` into `area`, mirrored left to right when asked; false
// when there is no such art.
bool paint(QPainter &painter, const QRectF &area, const QString &name, bool mirrored = false);
} // namespace Icons
