// The few platform-specific services: grabbing the primary screen, checking that an X
// display can be opened, and the pen cursor.
#pragma once

#include <QCursor>
#include <QImage>
#include <QString>

// The primary screen as the user sees it, in device pixels (devicePixelRatio set).
// Returns a null image when the grab fails.
QImage grabPrimaryScreen();

// True when the windowing system can be reached; otherwise `why` says what is wrong.
bool displayAvailable(QString &why);

// The 32x32 two-colour pen cursor whose tip is the top-left pixel (hot spot 0, 0).
QCursor quillCursor();
