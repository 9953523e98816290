// Atomic picture writes through QSaveFile.
#include "SaveFile.h"

#include <QSaveFile>

bool saveBitmapAtomically(const QImage &picture, const QString &fileName)
{
    return saveImageAtomically(picture, fileName, "BMP");
}

const char *imageFormatFor(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? "PNG" : "BMP";
}

bool saveImageAtomically(const QImage &picture, const QString &fileName, const char *format)
{
    if (picture.isNull() || fileName.isEmpty())
        return false;
    QSaveFile file(fileName);
    // Writing straight to the target when no temporary file can be made would bring
    // back the half-written file this exists to prevent.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short write (a full disk) is remembered by the file and fails the commit too.
    if (!picture.save(&file, format)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
