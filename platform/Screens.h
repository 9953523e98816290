// Which screen the overlay covers: the screens as the teacher names them, the one
// chosen on the command line, the one under the pointer.
#pragma once

#include <QString>

class QScreen;

// One line per screen: its number (from 1), name, size in pixels and scale.
QString describeScreens();

// The screen a `--screen` value names: its name, or its number counted from 1. Null
// when none matches.
QScreen *findScreen(const QString &nameOrNumber);

// Where the overlay goes without a choice: the screen under the pointer where the
// windowing system tells (X11), otherwise the primary one.
QScreen *defaultScreen();

// The screen after `current` in Qt's order, wrapping round; `current` itself when it
// is the only one.
QScreen *nextScreen(QScreen *current);
