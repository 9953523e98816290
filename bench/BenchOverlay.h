// The overlay the 4K benchmark programs measure: a window over a plain desktop picture,
// its data in the temporary folder, its first frame painted.
#pragma once

#include "app/Form1.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <memory>

inline std::unique_ptr<TForm1> makeBenchOverlay(int width, int height)
{
    QImage desktop(width, height, QImage::Format_RGB32);
    desktop.fill(qRgb(40, 90, 140));
    TForm1::Options o;
    o.background = desktop;
    o.exeDir = QDir::tempPath() + QLatin1Char('/');
    auto form = std::make_unique<TForm1>(o);
    QApplication::processEvents();
    return form;
}
