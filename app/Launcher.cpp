// The program's executable: it shows the frozen screen in a plain window at once, then
// loads the rest of the program (the toolkit and everything built on it) and runs it.
//
// Loading the toolkit's fifty-odd libraries and running their initialisers takes longer
// than grabbing and showing the screen; done before main(), as a program linked to them
// does it, it would come first. This executable links only libc, libstdc++ and Xlib, so
// the grab starts within a millisecond or two of the launch and the loading overlaps it.
#include "LaunchLine.h"
#include "platform/StartupGrab.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#ifdef QUORVEL_HAVE_XSHM
#include <X11/Xlib.h>
#endif

#if !defined(QUORVEL_PROGRAM_FILE) || !defined(QUORVEL_PROGRAM_FROM_BINDIR) || !defined(QUORVEL_BINDIR_NAME)
#error "the build names the program's module and where it is installed"
#endif

namespace {

// The module is looked for beside this executable's real file, never through the
// library search path or a variable of the environment: the program is then the one
// its package (or build folder) installed together with this launcher, whatever
// LD_LIBRARY_PATH or a symlink to the launcher says. Installed, it is in the private
// folder under lib/ that the build names relative to bin/; in a build folder it is
// right beside the executable. Empty when this executable's own path is not known.
std::string programModule()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {}; // no /proc: there is no telling where this file lies
    self[n] = '\0';
    std::string dir(self);
    dir.erase(dir.rfind('/') + 1);
    // "../lib/…" from bin/, spelled without the "bin/..", as a message should name it.
    std::string fromBin = QUORVEL_PROGRAM_FROM_BINDIR "/";
    std::string up = dir;
    while (fromBin.compare(0, 3, "../") == 0 && up.size() > 1) {
        up.erase(up.rfind('/', up.size() - 2) + 1);
        fromBin.erase(0, 3);
    }
    const std::string installed = up + fromBin + QUORVEL_PROGRAM_FILE;
    const std::string beside = dir + QUORVEL_PROGRAM_FILE;
    struct stat st;
    if (stat(installed.c_str(), &st) == 0)
        return installed;
    if (stat(beside.c_str(), &st) == 0)
        return beside;
    // Neither is there: name the one this layout should have.
    const std::string bindir = "/" QUORVEL_BINDIR_NAME "/";
    const bool inBinDir = dir.size() >= bindir.size() && dir.compare(dir.size() - bindir.size(), bindir.size(), bindir) == 0;
    return inBinDir ? installed : beside;
}

#ifdef QUORVEL_HAVE_XSHM
// Until the program sets up its own display-loss handling, a connection that breaks is
// only the start-up grab's (no other exists yet): its own handler notes that, and the
// program then ends with its one line. Xlib's default would print several lines first.
int quietUntilTheProgramIsUp(Display *)
{
    return 0;
}
#endif

} // namespace

using ProgramEntry = int (*)(int, char **, StartupGrab *);

int main(int argc, char **argv)
{
    // Outlives the program's whole run: static destruction waits here for the thread.
    static StartupGrab grab;
    if (launchShowsFirstPicture(argc, argv)) {
        // A server that goes away turns writes to its socket into errors the
        // display-loss path reports, not a silent death by SIGPIPE.
        std::signal(SIGPIPE, SIG_IGN);
        choosePlatform();
        // While the snapshot's segment is attached to the server and not yet handed
        // over, a signal that ended the program would leave it behind: termination waits
        // until the overlay is up (the program takes the mask off then). The grab's
        // thread inherits the mask.
        const sigset_t terminating = terminationSignals();
        pthread_sigmask(SIG_BLOCK, &terminating, nullptr);
#ifdef QUORVEL_HAVE_XSHM
        XSetIOErrorHandler(quietUntilTheProgramIsUp);
#endif
        grab.start(true);
    }
    const std::string file = programModule();
    if (file.empty()) {
        std::fprintf(stderr, "quorvel: cannot find the program's main part: /proc/self/exe: %s\n",
                     std::strerror(errno));
        return 1;
    }
    // Lazy binding, as for the program's own libraries when it is linked to them.
    void *program = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    auto entry = program ? reinterpret_cast<ProgramEntry>(dlsym(program, "quorvel_main")) : nullptr;
    if (!entry) {
        const char *why = dlerror();
        struct stat st;
        if (stat(file.c_str(), &st) != 0)
            std::fprintf(stderr, "quorvel: the program's main part %s is missing (%s); reinstall quorvel\n",
                         file.c_str(), std::strerror(errno));
        else
            std::fprintf(stderr, "quorvel: cannot load the program's main part %s: %s\n", file.c_str(),
                         why ? why : "no entry point");
        return 1;
    }
    return entry(argc, argv, &grab);
}
