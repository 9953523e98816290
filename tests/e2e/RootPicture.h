// Puts a picture on the root window of an X display, as its background, so that what a
// program grabs of the screen is known. Include after the test framework's headers:
// Xlib's macros clash with them.
#pragma once

#include <QImage>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

// `picture` is 32 bits a pixel (RGB32); its words go to the server as they are, the
// unused top byte included.
inline void putRootPicture(Display *dpy, const QImage &picture)
{
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    const int depth = DefaultDepth(dpy, screen);
    const Pixmap pix = XCreatePixmap(dpy, root, unsigned(picture.width()), unsigned(picture.height()), unsigned(depth));
    // XPutImage only reads the pixels.
    XImage *xi = XCreateImage(dpy, DefaultVisual(dpy, screen), unsigned(depth), ZPixmap, 0,
                              const_cast<char *>(reinterpret_cast<const char *>(picture.constBits())),
                              unsigned(picture.width()), unsigned(picture.height()), 32, int(picture.bytesPerLine()));
    const GC gc = XCreateGC(dpy, pix, 0, nullptr);
    XPutImage(dpy, pix, gc, xi, 0, 0, 0, 0, unsigned(picture.width()), unsigned(picture.height()));
    xi->data = nullptr; // owned by the QImage
    XDestroyImage(xi);
    XFreeGC(dpy, gc);
    XSetWindowBackgroundPixmap(dpy, root, pix);
    XClearWindow(dpy, root);
    XFreePixmap(dpy, pix);
    XSync(dpy, False);
}
