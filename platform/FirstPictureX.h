// The X side of the plain first window, for the start-up grab's thread (Xlib headers
// clash with Qt's, so they stay out of FirstPicture.h).
#pragma once

#ifdef QUORVEL_HAVE_XSHM
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <atomic>

// On the start-up grab's thread, right after the grab, with the segment still attached
// to the server: maps an override-redirect window over the whole root and puts the
// picture into it. Pointer presses, drags and releases on it are kept for the window
// that takes over. False when the window could not be made (nothing is left then).
bool showFirstPicture(Display *dpy, const XShmSegmentInfo &segment, int width, int height);
// Still on that thread: serves the window until it has been handed over and no button
// pressed on it is held any more, then destroys it and detaches the segment. Returns
// at once when `lost` says the connection broke.
void serveFirstPicture(Display *dpy, XShmSegmentInfo &segment, const std::atomic<bool> &lost);
// From any thread: the serving ends at its next look, whatever is held (the program
// ends).
void endFirstPicture();
#endif
