// Writing a picture file so that a failed write never damages what was there before.
#pragma once

#include <QImage>
#include <QString>

// Writes `picture` as a Windows BMP to `fileName`: the bytes go to a temporary file
// beside it, which replaces the target only once it is complete. Returns false, with
// any earlier file left as it was, when any step fails.
bool saveBitmapAtomically(const QImage &picture, const QString &fileName);
// The same in another format Qt writes ("BMP", "PNG").
bool saveImageAtomically(const QImage &picture, const QString &fileName, const char *format);
// The format a file name asks for: "PNG" for a name ending in .png (any case), else "BMP".
const char *imageFormatFor(const QString &fileName);
