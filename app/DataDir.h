// Where the program keeps its class lists and auto-saved captures.
#pragma once

#include <QString>

struct DataDirInputs {
    QString programDir;  // the directory of the program file
    QString option;      // --data-dir, empty when not given
    QString xdgDataHome; // $XDG_DATA_HOME, may be empty
    QString home;        // $HOME
};

// A program run from its build folder keeps its files beside itself. An installed one
// (its folder sits in a prefix that has share/quorvel) uses the per-user data folder,
// $XDG_DATA_HOME/quorvel or ~/.local/share/quorvel. --data-dir always wins.
// The result is absolute and ends with '/'.
QString chooseDataDir(const DataDirInputs &in);

// The sample class lists an installed program ships, or empty when run from a build.
QString installedSampleDir(const QString &programDir);

// Creates `dataDir` if needed and, when it has no classdata folder yet, copies the
// sample class lists from `sampleDir` into it once. Returns false (with `error` set)
// when the folder cannot be made or a sample cannot be written whole (none is left
// half-written); a missing sample is not an error.
bool prepareDataDir(const QString &dataDir, const QString &sampleDir, QString &error);
