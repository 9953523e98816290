// The window's own working state: which tool is chosen (by its code), a choice that
// waits for a gesture's release, the colour the pen returns to after a board, and the
// data folder.
#pragma once

#include "platform/Types.h"
#include "scene/Host.h"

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

// The primary-button gesture under way, as a host keeps it from its tool's answer to
// the press, and where the pointer was last seen. Tools never read it: each keeps
// where its own gesture is.
struct OpenGesture {
    bool Pressed = false;
    bool PenDown = false;
    int LastX = 0, LastY = 0;

    // The press opened a gesture and its release has not come yet.
    bool gestureOpen() const { return Pressed || PenDown; }
    // Presses with `tool` on `host` and keeps the gesture it opened, if any: the pen's
    // as PenDown, any other tool's as Pressed. Returns whether one opened.
    bool pressTool(ToolHandler &tool, Host &host, int x, int y)
    {
        if (!tool.Press(host, x, y))
            return false;
        (tool.keepsPenDown() ? PenDown : Pressed) = true;
        return true;
    }
};

// Tools never see the code they were chosen by: the window hands each gesture to the
// chosen tool's object.
struct GestureState : OpenGesture {
    int Tool = 0;
    // A tool key pressed during a gesture; it takes effect at the release (0: none).
    int PendingTool = 0;
    // The colour dialog keeps its last confirmed choice.
    TColor ColorDialog1Color = clBlack;
    // Where data files and auto-saved captures live; ends in a separator. Features ask
    // their host's dataDir().
    QString ExeDir;
};
