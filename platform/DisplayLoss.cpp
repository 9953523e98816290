// The display-loss exit. The toolkit would print several lines and run the program's
// static destructors while other threads may still be inside Xlib on the dead
// connection; here the first report ends the program without either.
#include "DisplayLoss.h"
#include "Screen.h"

#include <QByteArray>
#include <QtGlobal>
#include <QString>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <unistd.h>

#ifdef QUORVEL_HAVE_X11
#include <X11/Xlib.h>
#endif

namespace {

QtMessageHandler g_previousMessages = nullptr;

// Start-up guard: the connection whose socket tells whether the server is still there,
// and the crash handlers that were in place before (the sanitizers' among them).
Display *g_watch = nullptr;
std::atomic<int> g_watchFd{-1};
constexpr int kGuardedSignals[] = {SIGSEGV, SIGBUS};
struct sigaction g_previousCrash[sizeof kGuardedSignals / sizeof kGuardedSignals[0]];

// Whether the socket's peer, the X server, has closed it, looking for up to `waitMs`.
// Only calls that are safe in a signal handler.
bool serverClosed(int fd, int waitMs)
{
    const auto nowMs = [] {
        timespec t{};
        clock_gettime(CLOCK_MONOTONIC, &t);
        return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
    };
    const qint64 end = nowMs() + waitMs;
    for (;;) {
        // Only the peer's hang-up is asked for: a reply left unread on the socket does
        // not end the wait.
        pollfd p{fd, POLLRDHUP, 0};
        const int n = poll(&p, 1, int(std::max<qint64>(0, end - nowMs())));
        if (n == 1 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)))
            return true;
        if ((n < 0 && errno != EINTR) || nowMs() >= end)
            return false;
    }
}

// A crash during start-up. The toolkit's set-up of its X connection reads the server's
// answers without checking them (atoms, extensions, screens): when the server dies in
// the middle, the plugin dereferences an answer that never came. Nothing in this
// program can keep the toolkit from that, and nothing is half done then (no window,
// no file being written, the grab's shared memory already marked for removal), so the
// honest end is the one a lost display always has. The server's socket decides: the
// dying server may close this connection a moment after the toolkit's, hence the
// short look ahead; a crash while the server is still there is a fault of this
// program and is handed on unchanged, core dump and all.
void crashDuringStartup(int sig, siginfo_t *info, void *)
{
    const int fd = g_watchFd.load();
    if (fd >= 0 && serverClosed(fd, 2000))
        displayLost();
    for (size_t i = 0; i < sizeof kGuardedSignals / sizeof kGuardedSignals[0]; ++i)
        if (kGuardedSignals[i] == sig)
            sigaction(sig, &g_previousCrash[i], nullptr);
    // A fault comes back by itself when the instruction runs again; a signal that was
    // sent has to be sent again.
    if (!info || info->si_code <= 0)
        raise(sig);
}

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

// Whether the X server has gone. During start-up the guarded connection's socket has
// the last word: a new connection alone could be answered by another server that took
// over the display's number. A dying server closes its connections one after another,
// so the socket is given a moment when a new connection fails, or when the program is
// ending anyway. Later only a new connection is tried.
bool serverGone(bool ending)
{
    const int fd = g_watchFd.load();
    if (fd < 0)
        return !serverAnswers();
    if (serverClosed(fd, 0))
        return true;
    const bool answers = serverAnswers();
    return serverClosed(fd, answers && !ending ? 0 : 2000);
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
    // which are rare enough for that look to cost nothing. The plugin giving up, and
    // the fatal message after it, end the program anyway: there the dying server is
    // given a moment to close the guarded connection too.
    const bool ending =
        type == QtFatalMsg || text.startsWith(QLatin1String("Could not load the Qt platform plugin"));
    if (type != QtDebugMsg && type != QtInfoMsg && serverGone(ending))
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
    // Threads may notice together; the first one says it and ends the program, the
    // others wait for that (ending it themselves could cut the line off).
    static std::atomic<bool> said{false};
    if (said.exchange(true)) {
        for (;;)
            pause();
    }
    static const char line[] = "quorvel: the connection to the X display was lost\n";
    for (size_t done = 0; done < sizeof line - 1;) {
        const ssize_t n = write(STDERR_FILENO, line + done, sizeof line - 1 - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += size_t(n);
    }
    _exit(1);
}

void guardStartupAgainstDisplayLoss(Display *watch)
{
#ifdef QUORVEL_HAVE_X11
    if (!watch || g_watch)
        return;
    g_watch = watch;
    g_watchFd = ConnectionNumber(watch);
    struct sigaction crash{};
    crash.sa_sigaction = crashDuringStartup;
    crash.sa_flags = SA_SIGINFO;
    sigemptyset(&crash.sa_mask);
    for (size_t i = 0; i < sizeof kGuardedSignals / sizeof kGuardedSignals[0]; ++i)
        sigaction(kGuardedSignals[i], &crash, &g_previousCrash[i]);
#else
    (void)watch;
#endif
}

bool guardedDisplayGone()
{
    const int fd = g_watchFd.load();
    return fd >= 0 && serverClosed(fd, 0);
}

void endStartupGuard()
{
#ifdef QUORVEL_HAVE_X11
    if (!g_watch)
        return;
    for (size_t i = 0; i < sizeof kGuardedSignals / sizeof kGuardedSignals[0]; ++i)
        sigaction(kGuardedSignals[i], &g_previousCrash[i], nullptr);
    g_watchFd = -1;
    // A server that went away meanwhile makes the close report it, through the
    // handler above: the right end then.
    XCloseDisplay(g_watch);
    g_watch = nullptr;
#endif
}
