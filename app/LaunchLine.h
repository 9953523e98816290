// What the launcher reads of the command line before the rest of the program is loaded:
// only whether the frozen screen is shown at once. The full reading is CommandLine.h's.
#pragma once

// True only for a command line that CommandLine.h reads as a plain run of the overlay
// on the screen under the pointer: nothing but --data-dir with a value. Anything else
// (help, the version, listing the screens, another screen, a mistake, an option it does
// not know) shows no picture, and the full reading answers it later.
bool launchShowsFirstPicture(int argc, const char *const *argv);
