// Sending a key to the desktop beneath the overlay (the slide show), and waiting for the
// display server to have carried out what the program asked of it.
#pragma once

#include <Qt>
#include <functional>

// Strikes the key (a Qt::Key) with the modifiers held, as if typed on the keyboard, to
// whatever window has the keyboard once the overlay is gone: on X11 through XTest, on
// Wayland through the compositor's virtual keyboard. Returns false when the key cannot
// be sent (no way to send keys here, unknown key, the display server refused).
bool sendKeyToDesktop(int qtKey, Qt::KeyboardModifiers modifiers);

// Whether this desktop lets the program send keys at all: XTest on X11, a compositor
// that offers the virtual-keyboard protocol on Wayland (sway and other wlroots
// desktops; GNOME and KDE Plasma do not). Asked before each page turn.
bool canSendKeysToDesktop();

// Tests replace the sender, and with `available` the answer of canSendKeysToDesktop();
// an empty function restores the real ones.
void setKeySenderOverride(std::function<bool(int, Qt::KeyboardModifiers)> sender, bool available = true);
bool keySenderOverridden();

// Returns once the display server has handled every request sent so far (the overlay's
// unmapping included): a round trip on X11; on Wayland the program's requests are sent
// off, and the compositor handles them before those of any connection opened later (the
// virtual keyboard's).
void syncWithDisplay();

// Sends one key to the window that has the keyboard, with the modifiers held: XTest on
// X, the compositor's virtual keyboard on Wayland where it offers one; false where
// neither is there.
bool sendKeyToWindowBeneath(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Whether the key is held down on the keyboard now (X11; false elsewhere, and while a
// test's sender stands in for the desktop).
bool keyIsDown(int key);

// Whether the Wayland compositor offers the virtual-keyboard protocol (false off
// Wayland).
bool waylandVirtualKeyboardOffered();
