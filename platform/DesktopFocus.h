// Who had the keyboard before the overlay took it, and giving it back to them while a
// page key is sent to the slide show (X11; elsewhere the compositor decides).
#pragma once

namespace DesktopFocus {

// Notes who has the keyboard now (a window, PointerRoot, or none), unless it is one of
// this program's own windows. Called each time the overlay is about to take it.
void remember();

// Gives the keyboard back to what had it before, when that is still there: a window
// that is still shown, PointerRoot or none. Returns whether it did; false off X11, with
// nothing noted, or when the window has gone (the window manager then chose).
bool giveBack();

} // namespace DesktopFocus
