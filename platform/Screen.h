// The few platform-specific services: grabbing the primary screen, choosing and checking
// the display, and the pen cursor.
#pragma once

#include <QCursor>
#include <QImage>
#include <QString>
#include <functional>
#include <stdexcept>

class QScreen;
class QWidget;

// Thrown by grabPrimaryScreen() when the X server went away during the start-up grab;
// the program can only end.
struct DisplayLost : std::runtime_error {
    DisplayLost() : std::runtime_error("the connection to the X display was lost") {}
};

// Starts the screen grab early, so it overlaps the start of the application. Call it
// once before the QApplication is made (an X grab starts on a thread of its own when
// QT_QPA_PLATFORM is "xcb") and once right after (on Wayland, the request to the
// desktop's screenshot portal goes out). Each call does only what it can do then.
// With `firstPicture`, the X grab also shows its picture at once in a plain window of
// its own (see FirstPicture.h), which handOverFirstPicture() takes down. The X grab is
// the launcher's when it started one (StartupGrab.h); then this call only finds it.
void startScreenGrab(bool firstPicture = false);

typedef struct _XDisplay Display;
// Whether dpy is the connection of the grab started by startScreenGrab().
bool isStartupGrabConnection(Display *dpy);

// The primary screen as the user sees it, in device pixels (devicePixelRatio set):
// the grab started by startScreenGrab() if there was one, otherwise a grab made now.
// Returns a null image when the grab fails (screenGrabProblem() then says why, when
// the teacher can do something about it); throws DisplayLost when the server went away
// under the start-up grab.
QImage grabPrimaryScreen();

// The same for any screen: its own rectangle of the desktop at its own device pixel
// ratio. The first grab of a run is cut from the grab begun at start-up; later ones are
// made when asked for.
QImage grabScreen(QScreen *screen);

// Why the last grab gave no picture, in Chinese for the teacher (what is missing and
// how to get it); empty when it gave one or has nothing useful to say.
QString screenGrabProblem();
// Sets what screenGrabProblem() says (a grab override in tests).
void setScreenGrabProblem(const QString &problem);

// Makes grabPrimaryScreen() and grabScreen() return what `grab` gives instead of grabbing, so tests can
// start the overlay on a grab that fails; an empty function grabs again.
void setScreenGrabOverride(std::function<QImage()> grab);

// A deep copy of `image` in memory of its own that asks the kernel for huge pages, so
// that faulting in a screen-sized buffer takes a few large faults, not thousands.
QImage copyToLargePages(const QImage &image);

// Runs `f` once from the event loop, after `widget` has handled its first paint.
void afterFirstPaint(QWidget *widget, std::function<void()> f);
// Runs the event loop, without user input, until `widget`'s first frame is on the
// screen or `timeoutMs` have passed.
void waitForFirstPaint(QWidget *widget, int timeoutMs);

// True when the windowing system Qt will use can be reached; otherwise `why` says what
// is wrong in one line.
bool displayAvailable(QString &why);
// The X connection displayAvailable() opened to check the server, handed over (null
// when it opened none); the caller closes it.
Display *takeDisplayProbe();

// The 32x32 two-colour pen cursor whose tip is the top-left pixel (hot spot 0, 0),
// drawn with devicePixelRatio device pixels per pixel.
QCursor quillCursor(qreal devicePixelRatio = 1.0);
