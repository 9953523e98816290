// The one way the program writes a file (a temporary file beside the target, every
// write checked, synced, then renamed over it) and the one way it reads back a file
// of its own without ever waiting on a pipe or a device.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// What happens to the name being written.
enum class SaveMode {
    // Whatever has the name (a file, a link, a pipe) is replaced; a link is replaced
    // itself, never written through. For the program's own files: settings, round state.
    ReplaceName,
    // As ReplaceName, but a link is followed to the file it names, which is replaced:
    // a picture saved under a name the teacher chose in the save dialog.
    ThroughLinks,
    // The name must be free: a file or link that has it (or appears meanwhile) is left
    // alone and the write fails with EEXIST. For numbered captures.
    NewName,
};

// Writes `bytes` to `fileName` so that it holds either its earlier content or all of
// `bytes`, never anything in between, also after a crash. Returns 0, or the errno of
// the step that failed (the temporary file then is gone and nothing else changed).
int saveFileAtomically(const QString &fileName, const QByteArray &bytes, SaveMode mode);

// Writes `picture` as a Windows BMP to `fileName` the same way. Returns false, with
// any earlier file left as it was, when any step fails; `errnum`, when given, gets
// the reason (0 when the picture could not be encoded).
bool saveBitmapAtomically(const QImage &picture, const QString &fileName, int *errnum = nullptr);
// The same in another format Qt writes ("BMP", "PNG").
bool saveImageAtomically(const QImage &picture, const QString &fileName, const char *format, int *errnum = nullptr);
// The format a file name asks for: "PNG" for a name ending in .png (any case), else "BMP".
const char *imageFormatFor(const QString &fileName);

enum class ReadResult { Ok, Missing, NotRegular, TooLarge, Failed };
// Reads a regular file of at most `maxBytes`. It is opened without blocking and checked
// after opening, so a named pipe, a terminal or a device (also one swapped in after a
// look at the name) is refused at once instead of waiting for its other end. `errnum`,
// when given, gets the reason of Missing and Failed.
ReadResult readRegularFile(const QString &fileName, qint64 maxBytes, QByteArray &bytes, int *errnum = nullptr);
