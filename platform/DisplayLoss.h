// Ending the program when the X server goes away: one line on stderr and status 1,
// whichever part of the program notices first.
#pragma once

typedef struct _XDisplay Display;

// Routes the toolkit's and Xlib's reports of a broken display connection to
// displayLost(). Call before the application object is made, and again once it is
// made: the toolkit puts in its own Xlib handler, which would end the program in
// several lines.
void endOnDisplayLoss();

// Says once that the display was lost and ends the program at once. Nothing is left
// behind: the start-up grab's shared memory is already marked for removal. Safe to
// call from a signal handler.
[[noreturn]] void displayLost();

// Guards the start-up against a server that dies while the toolkit sets up its own
// connection: from here until endStartupGuard(), a crash (SIGSEGV, SIGBUS) while the
// server of `watch` is gone ends the program as displayLost() does; with the server
// still there a crash stays a crash. Takes over `watch`, a connection of its own to
// the server the toolkit is about to use (null: nothing to guard).
void guardStartupAgainstDisplayLoss(Display *watch);
// Whether the server of the guarded connection has gone away. No round trip: it only
// looks at the connection's socket.
bool guardedDisplayGone();
// Start-up is over: the toolkit's own reader of the connection reports a loss from
// now on. Closes the guarded connection.
void endStartupGuard();
