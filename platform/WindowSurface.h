// The window's drawing surface made ahead of its first paint, and showing the window.
#pragma once

class QWidget;

// Creates the window's native window and its backing store at the window's present
// size, and maps the store's memory in on a helper thread, so the first paint neither
// allocates nor faults in a screen-sized buffer. Call once the geometry is set and
// before show(); whatever could paint, resize or drop the store waits for the helper.
void prepareWindowSurface(QWidget *window);

// Shows the overlay covering its screen and asks for the keyboard at once.
void showOverlayWindow(QWidget *window);
