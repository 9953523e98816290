// Writing a picture file so that a failed write never damages what was there before.
#pragma once

#include <QImage>
#include <QString>

// Writes `picture` as a Windows BMP to `fileName`: the bytes go to a temporary file
// beside it, which replaces the target only once it is complete. Returns false, with
// any earlier file left as it was, when any step fails.
bool saveBitmapAtomically(const QImage &picture, const QString &fileName);
