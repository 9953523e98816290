// Letting a termination signal through while the program waits for the teacher at
// start-up: the start keeps SIGTERM and its kin blocked until its window is up.
#pragma once

#include <csignal>

// For its lifetime the calling thread takes SIGTERM, SIGINT, SIGHUP and SIGQUIT again
// (one already sent arrives at once); the earlier mask comes back after. Only for
// moments when nothing would stay behind if the program ended there.
class AllowTermination {
public:
    AllowTermination();
    ~AllowTermination();
    AllowTermination(const AllowTermination &) = delete;
    AllowTermination &operator=(const AllowTermination &) = delete;

private:
    sigset_t m_saved;
};
