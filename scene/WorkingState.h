// The working state every tool shares: the gesture under way, the shape being made,
// and the choices that outlive one command. The overlay window
// derives from it, so the names read the same there and in the tools. The capture's
// state is capture/'s (CaptureHost.h), the classroom's classroom/'s (ClassroomHost.h).
#pragma once

#include "platform/Types.h"

#include <QImage>
#include <QString>

class QLineEdit;
class Unit;
class UnitLink;

struct WorkingState {
    // The gesture under way, which the tools and the host both follow (the tool chosen
    // and its code are the window's: app/GestureState.h).
    bool Pressed = false;
    Unit *CurrentShape = nullptr;
    // The ring of the page on screen; the scene points it at another page's ring when
    // the page changes.
    UnitLink *Shapes = nullptr;
    int LastX = 0, LastY = 0;

    // The desktop snapshot the ink lies on (a board covers it without replacing it).
    QImage Background;
    TRect ScreenRect;
    QLineEdit *EditBox = nullptr;
    // A board page is on screen.
    bool BoardMode = false;
    bool PenDown = false;
    bool ChainDone = false;
    bool TextArmed = false;
    // Where data files and auto-saved captures live; ends in a separator.
    QString ExeDir;
};
