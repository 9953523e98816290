// Program start: command line, display check, the application object and the overlay.
#include "DataDir.h"
#include "Form1.h"
#include "platform/Application.h"
#include "platform/Screen.h"

#include <QDir>
#include <QFont>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <string>

#ifndef QUORVEL_VERSION
#define QUORVEL_VERSION "1.0"
#endif

namespace {

void usage(FILE *to)
{
    std::fprintf(to, "usage: quorvel [--data-dir DIR] [--help] [--version]\n");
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
                "  --help           display this help and exit\n"
                "  --version        output version information and exit\n\n"
                "Report problems through the project's issue tracker.\n");
}

} // namespace

int main(int argc, char **argv)
{
    QString dataDir;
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
        if (std::strncmp(a, "--data-dir=", 11) == 0) {
            dataDir = QString::fromLocal8Bit(a + 11);
            continue;
        }
        std::fprintf(stderr, "quorvel: unrecognized option '%s'\n", a);
        usage(stderr);
        return 2;
    }

    choosePlatform();
    // On X the grab starts first, so it overlaps with the display check and the start
    // of the application; without a display it simply finds none. On Wayland the portal
    // request goes out as soon as the application object can send it.
    startScreenGrab();
    QString why;
    if (!displayAvailable(why)) {
        std::fprintf(stderr, "quorvel: %s\n", qPrintable(why));
        return 1;
    }
    Application app(argc, argv);
    startScreenGrab();
    // The classroom texts ask for these face names; map them to common CJK faces in
    // case the system has no alias for them.
    for (const QString &name : {QStringLiteral("黑体"), QStringLiteral("宋体")})
        QFont::insertSubstitutions(name, {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                          QStringLiteral("Noto Serif CJK SC")});
    Application::setApplicationName(QStringLiteral("quorvel"));
    Application::setApplicationDisplayName(QStringLiteral("Quorvel"));

    TForm1::Options options;
    const QString programDir = QCoreApplication::applicationDirPath();
    options.exeDir = chooseDataDir({programDir, dataDir, qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath()});
    if (dataDir.isEmpty()) {
        QString error;
        if (!prepareDataDir(options.exeDir, installedSampleDir(programDir), error))
            std::fprintf(stderr, "quorvel: %s\n", qPrintable(error));
    }
    int status = 0;
    try {
        TForm1 form(options);
        status = app.exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quorvel: %s\n", e.what());
        return 1;
    }
    return status;
}
