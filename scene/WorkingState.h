// The working state the host carries so the names read the same in the window and in
// the tools: what the scene keeps up to date (SceneState), and what tools and window
// share about the gesture under way and the items being made. The capture's state is
// capture/'s (CaptureHost.h), the classroom's classroom/'s (ClassroomHost.h), the
// chosen tool the window's (app/GestureState.h).
#pragma once

#include "platform/Types.h"

#include <QImage>

class QLineEdit;
class Unit;
class UnitLink;

// What the scene keeps: it points Shapes at the ring of the page on screen, clears
// CurrentShape when that item goes, and sets BoardMode and Background with the page.
struct SceneState {
    Unit *CurrentShape = nullptr;
    // The ring of the page on screen; the scene points it at another page's ring when
    // the page changes.
    UnitLink *Shapes = nullptr;
    // The desktop snapshot the ink lies on (a board covers it without replacing it).
    QImage Background;
    TRect ScreenRect;
    // A board page is on screen.
    bool BoardMode = false;
};

struct WorkingState : SceneState {
    // The gesture under way (see Host::pressTool), which the tools and the window both
    // follow, and where the pointer was last seen.
    bool Pressed = false;
    bool PenDown = false;
    int LastX = 0, LastY = 0;
    // How hard a stylus presses (0 to 1) at the point being handed to the tool, or below
    // 0 for a pointer that tells no pressure (a mouse, a finger, a stylus without it).
    double Pressure = -1;
    // The text box being typed in, the text tool armed for one more box, a closed line
    // just finished: set by the shape tools, read by the window's commands.
    QLineEdit *EditBox = nullptr;
    bool TextArmed = false;
    bool ChainDone = false;
};
