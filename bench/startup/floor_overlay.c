/* The physical floor of an X overlay's start-up: the least a program can do to show a
 * frozen picture of the screen. It grabs the root window with one XShmGetImage, maps a
 * full-screen window without a background and puts the picture into it with
 * XShmPutImage at its first Expose. No toolkit, no fonts, no input handling. The
 * start-up benchmark times it beside the overlays, so their ratios to it are measured
 * on the same machine in the same run. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <stdio.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

int main(void)
{
    Display *dpy = XOpenDisplay(NULL);
    if (!dpy || !XShmQueryExtension(dpy)) {
        fprintf(stderr, "floor_overlay: no X display with shared memory\n");
        return 1;
    }
    const int scr = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, scr);
    const unsigned w = (unsigned)DisplayWidth(dpy, scr), h = (unsigned)DisplayHeight(dpy, scr);
    Visual *visual = DefaultVisual(dpy, scr);
    const int depth = DefaultDepth(dpy, scr);

    XShmSegmentInfo seg = {0};
    XImage *img = XShmCreateImage(dpy, visual, (unsigned)depth, ZPixmap, NULL, &seg, w, h);
    if (!img)
        return 1;
    seg.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * h, IPC_CREAT | 0600);
    if (seg.shmid < 0)
        return 1;
    seg.shmaddr = img->data = shmat(seg.shmid, NULL, 0);
    seg.readOnly = False;
    if (!XShmAttach(dpy, &seg))
        return 1;
    XSync(dpy, False);
    shmctl(seg.shmid, IPC_RMID, NULL); /* freed with the last user, whatever ends us */
    XShmGetImage(dpy, root, img, 0, 0, AllPlanes);

    XSetWindowAttributes attrs;
    attrs.override_redirect = True;
    attrs.background_pixmap = None;
    attrs.event_mask = ExposureMask;
    const Window win = XCreateWindow(dpy, root, 0, 0, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                                     CWOverrideRedirect | CWBackPixmap | CWEventMask, &attrs);
    const long pid = (long)getpid();
    XChangeProperty(dpy, win, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char *)&pid, 1);
    const GC gc = XCreateGC(dpy, win, 0, NULL);
    XMapWindow(dpy, win);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type == Expose && ev.xexpose.count == 0) {
            XShmPutImage(dpy, win, gc, img, 0, 0, 0, 0, w, h, False);
            XSync(dpy, False);
        }
    }
}
