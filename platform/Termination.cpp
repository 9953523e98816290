// The signals that end the program, let through for a while.
#include "Termination.h"

#include <initializer_list>
#include <pthread.h>

AllowTermination::AllowTermination()
{
    sigset_t ending;
    sigemptyset(&ending);
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&ending, s);
    pthread_sigmask(SIG_UNBLOCK, &ending, &m_saved);
}

AllowTermination::~AllowTermination()
{
    pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
}
