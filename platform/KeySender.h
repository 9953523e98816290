// Sending a key to another program's window: the one beneath the overlay, such as a
// slide show that should turn its page.
#pragma once

// Presses and releases `key` (a Qt::Key: page and arrow keys, space, Return, Escape,
// Home, End, Tab, Backspace, F1-F12, letters and digits) as if typed on the keyboard, so
// it reaches the window that has the keyboard focus; the caller first hands the focus to
// the window beneath. On X this goes through XTest; on Wayland only where the compositor
// offers the virtual-keyboard protocol (sway and other wlroots desktops). Returns false
// where a key cannot be sent this way, or for a key it does not know.
bool sendKeyToWindowBeneath(int key);
