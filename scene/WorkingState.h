// The working state every tool shares: the current tool, the gesture under way, the
// shape being made, and the choices that outlive one command. The overlay window
// derives from it, so the names read the same there and in the tools. The capture's
// state is capture/'s (CaptureHost.h), the classroom's classroom/'s (ClassroomHost.h).
#pragma once

#include "platform/Types.h"

#include <QImage>
#include <QString>

class QLineEdit;
class Unit;
class UnitLink;

// Tool codes.
enum ToolCode {
    ToolMove = 1,
    ToolLine = 2,
    ToolRect = 3,
    ToolPen = 4,
    ToolEllipse = 6,
    ToolText = 7,
    ToolChain = 8,
    ToolArrow = 9,
    ToolCapture = 10,
    ToolEraser = 11,
    ToolHighlighter = 12,
    ToolLaser = 13,
};

struct WorkingState {
    int Tool = 0;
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
    bool ShapeToolChosen = false;
    bool ChainDone = false;
    bool TextArmed = false;
    TPoint ChainPoint;
    // Where data files and auto-saved captures live; ends in a separator.
    QString ExeDir;

    // The colour dialog keeps its last confirmed choice.
    TColor ColorDialog1Color = clBlack;

    // A tool key pressed during a gesture; it takes effect at the release (0: none).
    int PendingTool = 0;
};
