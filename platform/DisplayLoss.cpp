// The display-loss exit. The toolkit would print several lines and run the program's
// static destructors while other threads may still be inside Xlib on the dead
// connection; here the first report ends the program without either.
#include "DisplayLoss.h"
#include "Screen.h"

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <atomic>
#include <cstdio>
#include <cstdlib>

#ifdef QUORVEL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

QtMessageHandler g_previousMessages = nullptr;

bool serverAnswers()
{
#ifdef QUORVEL_HAVE_X11
    Display *probe = XOpenDisplay(nullptr);
    if (!probe)
        return false;
    XCloseDisplay(probe);
#endif
    return true;
}

void watchMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // The platform plugin reports a connection that broke, or that could not be made
    // although the display answered a moment before, and then ends the program itself.
    if (text.startsWith(QLatin1String("The X11 connection broke")) ||
        text.startsWith(QLatin1String("could not connect to display")))
        displayLost();
    // A server that dies while the plugin sets itself up shows as odd warnings (a bad
    // atom, no primary output, failed screen queries) just before the plugin fails or
    // crashes; whether the server is still there tells them from ordinary warnings,
    // which are rare enough for that look to cost nothing.
    if (type != QtDebugMsg && type != QtInfoMsg && !serverAnswers())
        displayLost();
    if (g_previousMessages)
        g_previousMessages(type, context, text);
}

#ifdef QUORVEL_HAVE_X11
int xlibConnectionBroke(Display *dpy)
{
    // The start-up grab's own connection ends its grab instead; the window thread ends
    // the program when it asks for the picture.
    if (isStartupGrabConnection(dpy))
        return 0;
    displayLost();
}
#endif

} // namespace

void endOnDisplayLoss()
{
    // Only an X display can be lost this way; other platforms report their own faults.
    if (!qgetenv("QT_QPA_PLATFORM").startsWith("xcb"))
        return;
    static bool watching = false;
    if (!watching)
        g_previousMessages = qInstallMessageHandler(watchMessages);
    watching = true;
#ifdef QUORVEL_HAVE_X11
    XSetIOErrorHandler(xlibConnectionBroke);
#endif
}

void displayLost()
{
    static std::atomic<bool> said{false};
    if (!said.exchange(true)) {
        std::fputs("quorvel: the connection to the X display was lost\n", stderr);
        std::fflush(stderr);
    }
    std::_Exit(1);
}
