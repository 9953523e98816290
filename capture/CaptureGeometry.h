// The arithmetic of captures and panel handles, free of widgets: the framed rectangle,
// the auto-save file names, the handle zones, the drag modes and each resize step.
#pragma once

#include "platform/Types.h"

#include <QString>
#include <Qt>
#include <functional>

namespace CaptureGeometry {

// Width of the band along each side of a panel that acts as a resize handle.
constexpr int HandleBand = 5;
// Resizing never makes a panel smaller than this, so it can always be grabbed again.
constexpr int MinPanelSide = 16;

// Drag mode codes: 0 idle, 1 move, otherwise a sum of edge bits.
enum DragBits { DragIdle = 0, DragMove = 1, DragLeft = 2, DragRight = 4, DragTop = 8, DragBottom = 16 };

// The rectangle a drag frames, whichever way it went: (Left, Top) is the smaller
// corner, (Right, Bottom) the larger one.
TRect framedRect(TPoint start, TPoint end);

// The panel shows the framed pixels less the far column and row: a drag from
// (100, 100) to (300, 200) gives 199 x 99. Either side may be 0 or less.
inline int captureWidth(const TRect &framed) { return framed.Width() - 1; }
inline int captureHeight(const TRect &framed) { return framed.Height() - 1; }
inline bool isEmptyCapture(const TRect &framed) { return captureWidth(framed) < 1 || captureHeight(framed) < 1; }

// "0001.bmp" for 1, "1000.bmp" for 1000: four digits at least, more when needed.
QString captureFileName(int number);

// The first number after `last` whose file does not exist yet.
int nextFreeNumber(int last, const std::function<bool(int)> &taken);

// The pointer shape over (x, y) of a w x h panel. Where the left and right bands
// overlap (a panel narrower than twice the band) the left band wins.
Qt::CursorShape panelCursor(int x, int y, int w, int h);

// What a press at (x, y) does, given the cursor the panel showed there.
int dragModeFor(Qt::CursorShape cursor, int x, int y);

struct PanelBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    friend bool operator==(const PanelBounds &a, const PanelBounds &b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Width == b.Width && a.Height == b.Height;
    }
};

struct DragState {
    int GrabX = 0, GrabY = 0;
    PanelBounds start;
    int DragMode = DragIdle;
};

// One pointer move during a drag: (x, y) is the pointer in the panel's pixels as the
// panel stands now (`now`). A moved left or top side keeps the opposite side where it
// was at the press; no side is made shorter than MinPanelSide (or than it was at the
// press, for a panel that started smaller).
PanelBounds dragStep(const DragState &drag, const PanelBounds &now, int x, int y);

} // namespace CaptureGeometry
