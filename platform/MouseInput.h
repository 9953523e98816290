// Translation of Qt mouse events into the button and shift-state codes the handlers take.
#pragma once

#include "Types.h"

#include <QMouseEvent>

// Reads a Qt mouse event two ways, statelessly: held buttons and modifiers as combined flags, and
// the one button that caused it.
inline TShiftState shiftOf(const QMouseEvent *e)
{
    TShiftState s = 0;
    // On a release, this no longer includes the button just let go.
    const Qt::MouseButtons b = e->buttons();
    if (b & Qt::LeftButton)
        s |= ssLeft;
    if (b & Qt::RightButton)
        s |= ssRight;
    if (b & Qt::MiddleButton)
        s |= ssMiddle;
    const Qt::KeyboardModifiers m = e->modifiers();
    if (m & Qt::ShiftModifier)
        s |= ssShift;
    if (m & Qt::ControlModifier)
        s |= ssCtrl;
    if (m & Qt::AltModifier)
        s |= ssAlt;
    return s;
}

inline TMouseButton buttonOf(const QMouseEvent *e)
{
    switch (e->button()) {
    case Qt::LeftButton:
        return mbLeft;
    case Qt::RightButton:
        return mbRight;
    default:
        // Also reached by move events, whose button is Qt::NoButton.
        return mbMiddle;
    }
}
