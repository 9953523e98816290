// The display size ("显示大小"): the sizes offered, and how the window's own text grows
// with the one chosen.
#pragma once

#include <QFont>
#include <QtGlobal>

namespace DisplaySize {

// What "显示大小" offers, the usual size first.
constexpr qreal kOffered[] = {1.0, 1.5, 2.0};
// The settings file remembers the choice as [ui] scale.
constexpr char kSettingKey[] = "ui/scale";

// `font` at `scale` times its size, in points or in pixels as it was given.
inline QFont scaled(QFont font, qreal scale)
{
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * scale);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * scale));
    return font;
}

} // namespace DisplaySize
