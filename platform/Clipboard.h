// Putting a picture on the system clipboard, where other programs paste it from.
#pragma once

#include <QImage>

// The picture goes on the clipboard (offered as PNG among other image types). On X11
// the program serves it while it runs; at exit Qt hands it to a clipboard manager if
// one runs, and without one it is gone with the program. Returns false when there is
// no clipboard to put it on.
bool copyImageToClipboard(const QImage &picture);
