// The working state the host carries so the names read the same in the window and in
// the tools: what the scene keeps up to date. The gesture under way and the chosen tool
// are the window's (app/GestureState.h), the shape tools' state shapes/' (ShapeTools.h),
// the capture's capture/'s (CaptureHost.h), the classroom's classroom/'s
// (ClassroomHost.h).
#pragma once

#include "platform/Types.h"

#include <QImage>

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

