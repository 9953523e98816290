// The start-up snapshot shown in a plain X window of our own while the toolkit is still
// starting, and its hand-over to the overlay's window.
#pragma once

class QWindow;


// Whether the start-up grab put up the plain window (ask once the snapshot was taken).
bool firstPictureShown();

// Called once the overlay's window has its first frame on the screen: the plain window
// goes away underneath it. The pointer presses, moves and releases it took, and any
// that follow until the button held on it is let go, reach `to` as mouse events, in
// order. The snapshot's shared memory is let go by the server before this returns.
// Does nothing when no plain window was shown.
void handOverFirstPicture(QWindow *to);
