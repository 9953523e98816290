// Capture rectangles, capture file names, handle zones, drag modes and resize steps.
#include "CaptureGeometry.h"

#include <algorithm>

namespace CaptureGeometry {

TRect framedRect(TPoint start, TPoint end)
{
    return {std::min(start.x, end.x), std::min(start.y, end.y), std::max(start.x, end.x), std::max(start.y, end.y)};
}

QString captureFileName(int number)
{
    return QStringLiteral("%1.bmp").arg(number, 4, 10, QLatin1Char('0'));
}

// Numbers at or below `last` are never tried, so gaps there stay unfilled. With last = 3 and 4 and
// 5 taken, the result is 6. The loop ends only once `taken` returns false.
int nextFreeNumber(int last, const std::function<bool(int)> &taken)
{
    int n = last + 1;
    while (taken(n))
        ++n;
    return n;
}

Qt::CursorShape panelCursor(int x, int y, int w, int h)
{
    const bool top = y < HandleBand;
    // The strict comparison makes this band start at h - 4: for h = 100 it covers y from 96, while
    // the top band is 0 to 4.
    const bool bottom = y > h - HandleBand;
    if (x < HandleBand) {
        if (top)
            return Qt::SizeFDiagCursor;
        return bottom ? Qt::SizeBDiagCursor : Qt::SizeHorCursor;
    }
    if (x > w - HandleBand) {
        if (top)
            return Qt::SizeBDiagCursor;
        return bottom ? Qt::SizeFDiagCursor : Qt::SizeHorCursor;
    }
    return (top || bottom) ? Qt::SizeVerCursor : Qt::SizeAllCursor;
}

// The cursor narrows the choice to one pair of opposite edges or corners, and the position picks
// between them, so both must come from the same point.
int dragModeFor(Qt::CursorShape cursor, int x, int y)
{
    const bool leftBand = x < HandleBand;
    switch (cursor) {
    case Qt::SizeHorCursor:
        return leftBand ? DragLeft : DragRight;
    case Qt::SizeFDiagCursor:
        return leftBand ? DragLeft | DragTop : DragRight | DragBottom;
    case Qt::SizeVerCursor:
        return y < HandleBand ? DragTop : DragBottom;
    case Qt::SizeBDiagCursor:
        return leftBand ? DragLeft | DragBottom : DragRight | DragTop;
    default:
        return DragMove;
    }
}

PanelBounds dragStep(const DragState &drag, const PanelBounds &now, int x, int y)
{
    PanelBounds b = now;
    const PanelBounds &s = drag.start;
    if (drag.DragMode == DragIdle)
        return b;
    if (drag.DragMode == DragMove) {
        // The offset is added to the current position because (x, y) is relative to the panel,
        // which has already followed earlier moves.
        b.Left += x - drag.GrabX;
        b.Top += y - drag.GrabY;
        return b;
    }
    const int minW = std::min(MinPanelSide, s.Width);
    const int minH = std::min(MinPanelSide, s.Height);
    // One axis at a time: the near side moves the edge and keeps the far edge where it
    // was at the press; the far side only changes the length.
    auto axis = [](bool nearSide, bool farSide, int &pos, int &len, int startPos, int startLen, int moved,
                   int minLen) {
        if (nearSide) {
            pos += moved;
            // Measured from the press, so rounds don't add up errors: start 100 with length 50,
            // now at 110 and moved 5, gives position 115 and length 35, far edge still 150.
            len = startLen - (pos - startPos);
            if (len < minLen) {
                len = minLen;
                pos = startPos + startLen - minLen;
            }
        }
        if (farSide)
            len = std::max(minLen, startLen + moved);
    };
    axis(drag.DragMode & DragLeft, drag.DragMode & DragRight, b.Left, b.Width, s.Left, s.Width, x - drag.GrabX, minW);
    axis(drag.DragMode & DragTop, drag.DragMode & DragBottom, b.Top, b.Height, s.Top, s.Height, y - drag.GrabY, minH);
    return b;
}

} // namespace CaptureGeometry
