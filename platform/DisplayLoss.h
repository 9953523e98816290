// Ending the program when the X server goes away: one line on stderr and status 1,
// whichever part of the program notices first.
#pragma once

// Routes the toolkit's and Xlib's reports of a broken display connection to
// displayLost(). Call before the application object is made, and again once it is
// made: the toolkit puts in its own Xlib handler, which would end the program in
// several lines.
void endOnDisplayLoss();

// Says once that the display was lost and ends the program at once. Nothing is left
// behind: the start-up grab's shared memory is already marked for removal.
[[noreturn]] void displayLost();
