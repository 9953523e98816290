// Program start: command line, display check, the application object and the overlay.
#include "DataDir.h"
#include "Form1.h"
#include "platform/Application.h"
#include "platform/DisplayLoss.h"
#include "platform/Screen.h"
#include "platform/Screens.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFont>
#include <QFileInfo>
#include <cstdio>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <string>

// The version comes from the build (the CMake project version) and nowhere else.
#ifndef QUORVEL_VERSION
#error "QUORVEL_VERSION must be defined by the build"
#endif

namespace {

void usage(FILE *to)
{
    std::fprintf(to, "usage: quorvel [--data-dir DIR] [--screen NAME|N] [--list-screens] [--help] [--version]\n");
}

void help()
{
    std::printf("Usage: quorvel [OPTION]...\n"
                "Draw over the screen for classroom teaching: a frozen snapshot of the\n"
                "screen with a pen, shapes, boards, a magnifier and classroom aids, all\n"
                "reached through the right-click menu.\n\n"
                "  --data-dir DIR   keep class lists (DIR/classdata) and auto-saved\n"
                "                   captures in DIR; by default they are kept beside\n"
                "                   the program when it runs from its build folder, and\n"
                "                   in ~/.local/share/quorvel when it is installed\n"
                "  --screen NAME|N  cover this screen (a name from --list-screens, or\n"
                "                   its number counted from 1); by default the screen\n"
                "                   under the pointer\n"
                "  --list-screens   print the screens' names, sizes and scales and exit\n"
                "  --help           display this help and exit\n"
                "  --version        output version information and exit\n\n"
                "Report problems through the project's issue tracker.\n");
}

// The screen a later start names with --screen, or null.
QScreen *screenNamedIn(const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--screen") && i + 1 < args.size())
            return findScreen(args[i + 1]);
        if (args[i].startsWith(QLatin1String("--screen=")))
            return findScreen(args[i].mid(9));
    }
    return nullptr;
}

} // namespace

int main(int argc, char **argv)
{
    QString dataDir;
    QString screenName;
    bool listScreens = false;
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (std::strcmp(a, "--help") == 0) {
            help();
            return 0;
        }
        if (std::strcmp(a, "--version") == 0) {
            std::printf("quorvel %s\n"
                        "License: MIT <https://opensource.org/licenses/MIT>.\n"
                        "This is free software: you are free to change and redistribute it.\n"
                        "There is NO WARRANTY, to the extent permitted by law.\n",
                        QUORVEL_VERSION);
            return 0;
        }
        if (std::strcmp(a, "--data-dir") == 0 && i + 1 < argc) {
            dataDir = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (std::strcmp(a, "--screen") == 0 && i + 1 < argc) {
            screenName = QString::fromLocal8Bit(argv[++i]);
            continue;
        }
        if (std::strncmp(a, "--screen=", 9) == 0) {
            screenName = QString::fromLocal8Bit(a + 9);
            continue;
        }
        if (std::strcmp(a, "--list-screens") == 0) {
            listScreens = true;
            continue;
        }
        if (std::strncmp(a, "--data-dir=", 11) == 0) {
            dataDir = QString::fromLocal8Bit(a + 11);
            continue;
        }
        std::fprintf(stderr, "quorvel: unrecognized option '%s'\n", a);
        usage(stderr);
        return 2;
    }

    // A server that goes away turns writes to its socket into errors the display-loss
    // path reports, not a silent death by SIGPIPE (the grab thread may be writing then).
    std::signal(SIGPIPE, SIG_IGN);
    choosePlatform();
    // Until the window is up, shared-memory segments exist that are not yet marked for
    // removal (the toolkit's own probe among them); a signal that ended the program
    // then would leave them behind until reboot. Termination waits until start-up is
    // over; every thread started from here on inherits the mask, and only this one
    // takes it off again.
    sigset_t terminating;
    sigemptyset(&terminating);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&terminating, s);
    pthread_sigmask(SIG_BLOCK, &terminating, nullptr);
    endOnDisplayLoss();
    // On X the grab starts first, so it overlaps with the display check and the start
    // of the application; without a display it simply finds none. On Wayland the portal
    // request goes out as soon as the application object can send it.
    startScreenGrab();
    QString why;
    if (!displayAvailable(why)) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(why));
        return 1;
    }
    // The server may die between that check and the end of start-up; the toolkit's
    // own set-up does not survive that, so this connection watches for it (see
    // DisplayLoss.h) until the window is up.
    guardStartupAgainstDisplayLoss(takeDisplayProbe());
    if (guardedDisplayGone())
        displayLost();
    Application app(argc, argv);
    endOnDisplayLoss();
    startScreenGrab();
    // The classroom texts ask for these face names; map them to common CJK faces in
    // case the system has no alias for them.
    for (const QString &name : {QStringLiteral("黑体"), QStringLiteral("宋体")})
        QFont::insertSubstitutions(name, {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                          QStringLiteral("Noto Serif CJK SC")});
    Application::setApplicationName(QStringLiteral("quorvel"));
    Application::setApplicationDisplayName(QStringLiteral("Quorvel"));

    TForm1::Options options;
    if (listScreens) {
        std::fputs(qPrintable(describeScreens()), stdout);
        return 0;
    }
    if (!screenName.isEmpty()) {
        options.screen = findScreen(screenName);
        if (!options.screen) {
            std::fprintf(stderr, "quorvel: no screen '%s'; the screens are:\n%s", qPrintable(screenName),
                         qPrintable(describeScreens()));
            return 2;
        }
    }
    // A copy already running for this user and display takes over: it comes back from
    // the desktop with a new snapshot. Listing the screens, or a screen that does not
    // exist, is answered above by this start alone.
    QStringList passedOn;
    for (int i = 1; i < argc; ++i)
        passedOn << QString::fromLocal8Bit(argv[i]);
    if (SingleInstance::passToRunning(passedOn))
        return 0;
    SingleInstance instance;
    QString listenError;
    if (!instance.listen(listenError))
        std::fprintf(stderr, "quorvel: a second start cannot reach this copy: %s\n", qPrintable(listenError));
    const QString programDir = QCoreApplication::applicationDirPath();
    options.exeDir = chooseDataDir({programDir, dataDir, qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath()});
    if (dataDir.isEmpty()) {
        QString error;
        if (!prepareDataDir(options.exeDir, installedSampleDir(programDir), error))
            std::fprintf(stderr, "quorvel: %s\n", qPrintable(error));
    }
    return Application::runToEnd([&]() -> int {
        // A display that goes away ends the program with its own one line, not a box.
        try {
            TForm1 form(options);
            // A later start brings this copy back, on the screen it names if it names one.
            QObject::connect(&instance, &SingleInstance::startedAgain, &form,
                             [&form](const QStringList &args) { form.comeBack(screenNamedIn(args)); });
            endStartupGuard();
            pthread_sigmask(SIG_UNBLOCK, &terminating, nullptr);
            return app.exec();
        } catch (const DisplayLost &) {
            displayLost();
        }
    });
}
