// The launcher's look at the command line, in plain C++ (the toolkit is not loaded yet).
// It errs on the side of no picture: a picture shown for a line that then turns out to
// be a mistake would flash the frozen screen before the usage text.
#include "LaunchLine.h"

#include <cstring>

bool launchShowsFirstPicture(int argc, const char *const *argv)
{
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        // Single-dash words are long options too, as the full reading takes them.
        const char *name = std::strncmp(a, "--", 2) == 0 ? a + 2 : (a[0] == '-' && a[1] ? a + 1 : nullptr);
        if (!name)
            return false; // a stray argument
        if (std::strcmp(name, "data-dir") == 0) {
            // A value that looks like an option is left to the full reading.
            if (i + 1 >= argc || argv[i + 1][0] == '-' || !argv[i + 1][0])
                return false;
            ++i;
            continue;
        }
        if (a[1] == '-' && std::strncmp(name, "data-dir=", 9) == 0 && name[9])
            continue;
        return false;
    }
    return true;
}
