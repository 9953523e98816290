// The About screen's texts and layout, drawn through any canvas so its arithmetic can
// be checked exactly.
#pragma once

#include <QImage>
#include <QString>

class Canvas;

namespace ScreenCommands {
QString aboutTitle();
QString aboutCredit();
QString aboutContact();
// Draws the About screen centred on a W x H window: the picture, the title under it,
// then the credit and contact lines. Leaves the canvas font as the contact line used.
void DrawAbout(Canvas &canvas, int W, int H, const QImage &picture);
} // namespace ScreenCommands
