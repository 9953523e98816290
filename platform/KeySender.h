// Sending a key to the desktop beneath the overlay (the slide show), and waiting for the
// display server to have carried out what the program asked of it.
#pragma once

#include <Qt>
#include <functional>

// Strikes the key (a Qt::Key) with the modifiers held, as if typed on the keyboard, to
// whatever window has the keyboard once the overlay is gone. On X11 through XTest.
// Returns false when the key cannot be sent here (no XTest, not X11, unknown key).
bool sendKeyToDesktop(int qtKey, Qt::KeyboardModifiers modifiers);

// Tests replace the sender; an empty function restores the real one.
void setKeySenderOverride(std::function<bool(int, Qt::KeyboardModifiers)> sender);

// Returns once the display server has handled every request sent so far (the overlay's
// unmapping included). Does nothing off X11.
void syncWithDisplay();

// Sends one key to the window beneath the overlay without modifiers: XTest on X, the
// compositor's virtual keyboard on Wayland where it offers one; false where neither is
// there.
bool sendKeyToWindowBeneath(int key);
