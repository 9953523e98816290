// The program proper, loaded and entered by the launcher (Launcher.cpp) with the start-up
// grab it began: command line, display check, the application object and the overlay.
#include "CommandLine.h"
#include "DataDir.h"
#include "Form1.h"
#include "platform/Application.h"
#include "platform/DisplayLoss.h"
#include "platform/FirstPicture.h"
#include "platform/Screen.h"
#include "platform/Screens.h"
#include "platform/SettingsFile.h"
#include "platform/SingleInstance.h"
#include "platform/StartupGrab.h"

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

// The launcher finds this by name (dlsym); `launcher` is its start-up grab, already
// running when the command line asks for a picture at once.
extern "C" __attribute__((visibility("default"))) int quorvel_main(int argc, char **argv, StartupGrab *launcher)
{
    useStartupGrab(launcher);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine line = parseCommandLine(arguments);
    switch (line.outcome) {
    case CommandLine::Help:
        std::fputs(commandLineHelp().toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Version:
        std::printf("quorvel %s\n"
                    "License: MIT <https://opensource.org/licenses/MIT>.\n"
                    "This is free software: you are free to change and redistribute it.\n"
                    "There is NO WARRANTY, to the extent permitted by law.\n",
                    QUORVEL_VERSION);
        return 0;
    case CommandLine::Mistake:
        std::fprintf(stderr, "quorvel: %s\n%s\n", line.mistake.toLocal8Bit().constData(),
                     commandLineUsage().toLocal8Bit().constData());
        return 2;
    case CommandLine::Run:
        break;
    }
    const QString dataDir = line.dataDir;
    const QString screenName = line.screen;
    const bool listScreens = line.listScreens;

    // A server that goes away turns writes to its socket into errors the display-loss
    // path reports, not a silent death by SIGPIPE (the grab thread may be writing then).
    std::signal(SIGPIPE, SIG_IGN);
    // A file-size limit (ulimit -f) makes a write that passes it fail with EFBIG, which
    // every save reports, instead of ending the program with the ink unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    choosePlatform();
    // Until the window is up, shared-memory segments exist that are not yet marked for
    // removal (the toolkit's own probe among them); a signal that ended the program
    // then would leave them behind until reboot. Termination waits until start-up is
    // over; every thread started from here on inherits the mask, and only this one
    // takes it off again.
    const sigset_t terminating = terminationSignals();
    pthread_sigmask(SIG_BLOCK, &terminating, nullptr);
    endOnDisplayLoss();
    // On X the grab starts first (the launcher has begun it when there is a picture to
    // show), so it overlaps with the display check and the start of the application;
    // without a display it simply finds none. Its picture is put on
    // the screen at once in a plain window, until the overlay's window takes over; a
    // start that only lists the screens, or that shows another screen, shows none. On
    // Wayland the portal request goes out as soon as the application object can send it.
    startScreenGrab(!listScreens && screenName.isEmpty());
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
    // Docks and task lists group the windows with the launcher: the Wayland app id is the
    // desktop file's name, and on X the window class "quorvel" is its StartupWMClass.
    Application::setDesktopFileName(QStringLiteral("org.quorvel.quorvel"));

    TForm1::Options options;
    if (listScreens) {
        std::fputs(qPrintable(describeScreens()), stdout);
        return 0;
    }
    if (!screenName.isEmpty()) {
        options.screen = findScreen(screenName);
        if (!options.screen) {
            const QString says = QCoreApplication::translate("CommandLine", "没有屏幕“%1”；屏幕有：").arg(screenName);
            std::fprintf(stderr, "quorvel: %s\n%s", qPrintable(says), qPrintable(describeScreens()));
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
        // The installed program keeps its settings where desktops keep them; a build
        // folder keeps them beside itself, as it keeps its data.
        if (!installedSampleDir(programDir).isEmpty() &&
            !SettingsFile::keepIn(options.exeDir, SettingsFile::desktopConfigFile(), error))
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
            // The plain first window holds the snapshot's shared memory in the server
            // until the overlay's first frame is on the screen and takes over from it;
            // termination waits for that too.
            if (firstPictureShown())
                afterFirstPaint(&form, [&form, &terminating] {
                    handOverFirstPicture(form.windowHandle());
                    pthread_sigmask(SIG_UNBLOCK, &terminating, nullptr);
                });
            else
                pthread_sigmask(SIG_UNBLOCK, &terminating, nullptr);
            return app.exec();
        } catch (const DisplayLost &) {
            displayLost();
        }
    });
}
