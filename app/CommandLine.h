// The command line: its options, its help in the session's language, and what a
// mistake in it says.
#pragma once

#include <QString>
#include <QStringList>

struct CommandLine {
    enum Outcome { Run, Help, Version, Mistake };
    Outcome outcome = Run;
    QString dataDir;
    QString screen;
    bool listScreens = false;
    // For Mistake: the line naming what was wrong, without the program's name.
    QString mistake;
};

// Reads the arguments after the program's name.
CommandLine parseCommandLine(const QStringList &args);
// --help's text and the one-line usage, in the session's language.
QString commandLineHelp();
QString commandLineUsage();
