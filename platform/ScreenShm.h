// Grabbing the X root window through the MIT shared-memory extension.
#pragma once

#ifdef QUORVEL_HAVE_XSHM
#include <QImage>
#include <QRect>

typedef struct _XDisplay Display;

// The part `area` of the root window of `dpy` (all of it when `area` is null) as an
// opaque RGB32 image whose pixels the server wrote through a shared-memory segment.
// Returns a null image when the server cannot do it (a remote display, no MIT-SHM, a
// pixel layout that is not 32-bit xRGB, an area outside the screen).
QImage grabRootWithShm(Display *dpy, QRect area);
#endif
