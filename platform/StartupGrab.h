// The screen grab begun at start-up and the plain window that shows its picture, written
// without the toolkit: the launcher (app/Launcher.cpp) runs them before the rest of the
// program is even loaded. Also the shared-memory grab of the X root that later grabs use.
#pragma once

#include <csignal>
#include <memory>
#include <vector>

typedef struct _XDisplay Display;

// A picture the X server wrote into shared memory this process holds: 32-bit xRGB with
// the top byte set (opaque), `bytesPerLine` bytes a row. Null when `bits` is.
struct ShmPicture {
    unsigned char *bits = nullptr;
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
};
// Lets go of a picture's memory (the `bits` of a ShmPicture).
void releaseShmPicture(void *bits);

// The part (x, y, width, height) of the root window of `dpy`, or all of it with
// `whole`, through a shared-memory segment. A null picture when the server cannot do it
// (a remote display, no MIT-SHM, a pixel layout that is not 32-bit xRGB, an area
// outside the screen).
ShmPicture grabRootShm(Display *dpy, bool whole, int x, int y, int width, int height);

// Whether the X server of `dpy` is XWayland, whose root window shows nothing of the
// Wayland desktop around it.
bool isXWaylandServer(Display *dpy);

// The signals that end the program, which wait while start-up holds shared memory not
// yet marked for removal: the launcher blocks them and the program unblocks the same set.
sigset_t terminationSignals();

// When QT_QPA_PLATFORM is not set, sets it to the windowing system this session has:
// a reachable Wayland compositor first, then X. Cheap: it opens no X connection.
void choosePlatform();
// Whether a Wayland compositor listens where libwayland would look for it; with
// `askedFor`, an unset WAYLAND_DISPLAY means libwayland's default name.
bool waylandReachable(bool askedFor);

// One pointer event the plain window took, as X reported it, in root coordinates.
struct FirstPictureStep {
    enum Kind { Press, Release, Move };
    Kind kind = Move;
    int x = 0;
    int y = 0;
    unsigned button = 0;    // X's button number, for presses and releases (1 to 3)
    unsigned state = 0;     // X's modifier and button mask before the event
    unsigned heldAfter = 0; // Button1Mask to Button3Mask held once the event is done
};

// The whole root window grabbed on an X connection of its own, on a thread of its own,
// and with `firstPicture` shown at once in a plain override-redirect window on that
// connection, served there until the overlay's window takes over.
//
// The launcher makes one before the toolkit is loaded and hands it to the program,
// which reaches it through startupGrab(). Every member is virtual so that the program
// always runs the launcher's code on the launcher's state: the program carries its own
// copy of this class (for tests and tools that start without the launcher), whose
// file-level state would otherwise be a second, idle one.
class StartupGrab {
public:
    StartupGrab();
    virtual ~StartupGrab(); // ends the plain window's serving and waits for the thread
    StartupGrab(const StartupGrab &) = delete;
    StartupGrab &operator=(const StartupGrab &) = delete;

    // Starts the grab when QT_QPA_PLATFORM is "xcb" and DISPLAY is set; does nothing
    // when it was started already. No plain window in a Wayland session (XWayland's
    // root is empty). With two cores or fewer and a plain window, returns only once
    // the picture is on the screen: the program's own start would take a core from
    // the grab and the server, whose picture is what the teacher waits for.
    virtual void start(bool firstPicture);
    // Waits for the grab and gives its picture once; false when none was started or it
    // was taken already (`out` is then left alone). A failed grab gives a null picture.
    virtual bool takePicture(ShmPicture &out);
    // The server went away under the grab: the program can only end.
    virtual bool displayLost() const;
    // The grab found an XWayland server.
    virtual bool foundXWayland() const;
    // Whether `dpy` is the grab's own connection.
    virtual bool isItsConnection(Display *dpy) const;

    // Whether the plain window was put up (ask once the picture was taken).
    virtual bool pictureShown() const;
    // The overlay's first frame is on the screen: the plain window goes once no button
    // pressed on it is held any more, and the segment is let go at once. From now on
    // `stepsArrived(context)` is called, on the grab's thread, whenever the plain window
    // took another pointer event. False when there is no plain window or it was handed
    // over before.
    virtual bool handOver(void (*stepsArrived)(void *), void *context);
    // The pointer events the plain window took since the last call, in order.
    virtual std::vector<FirstPictureStep> takeSteps();
    // Waits (at most a second: the server may have stopped answering) until the server
    // has let go of the picture's segment.
    virtual void waitUntilReleased();
    // The serving ends at its next look, whatever is held (the program ends).
    virtual void end();

    struct State;

private:
    std::unique_ptr<State> m;
};

// This process's start-up grab: the one the launcher handed over, otherwise one of the
// program's own.
StartupGrab &startupGrab();
// Called once by the program's entry, before anything asks for startupGrab().
void useStartupGrab(StartupGrab *fromLauncher);
