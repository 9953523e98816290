// The window's own working state: which tool is chosen (by its code), a choice that
// waits for a gesture's release, the colour the pen returns to after a board, and the
// data folder.
#pragma once

#include "platform/Types.h"

#include <QString>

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

// Tools never see the code they were chosen by: the window hands each gesture to the
// chosen tool's object.
struct GestureState {
    int Tool = 0;
    // A tool key pressed during a gesture; it takes effect at the release (0: none).
    int PendingTool = 0;
    // A two-point shape tool was chosen from the menu: a double-click turns to moving.
    bool ShapeToolChosen = false;
    // The colour dialog keeps its last confirmed choice.
    TColor ColorDialog1Color = clBlack;
    // Where data files and auto-saved captures live; ends in a separator. Features ask
    // their host's dataDir().
    QString ExeDir;
};
