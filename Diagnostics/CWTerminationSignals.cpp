// Diagnostics/CWTerminationSignals.cpp
#include <Core/Thread.h>
#include <Diagnostics/CWTerminationSignals.h>
#include <csignal>
#include <pthread.h>
#include <unistd.h>

namespace {

// SIGUSR2 only wakes the waiting thread when the object goes.
sigset_t handledSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGUSR2);
    return set;
}

}

CWTerminationSignals::CWTerminationSignals(std::function<void()> onSignal)
{
    sigset_t set = handledSignals();
    // Blocked before the thread is made, since a new thread inherits the mask. `sigwait` can only
    // collect blocked signals; unblocked, their default action would end the process.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    auto stopping = m_stopping;
    m_thread = core::Thread::create("com.tamber.Checkwell.signals", [set, stopping, onSignal] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                return;
            if (stopping->load())
                return;
            if ((signal == SIGTERM || signal == SIGINT) && onSignal)
                onSignal();
        }
    });
}

CWTerminationSignals::~CWTerminationSignals()
{
    // The flag comes before the signal: the woken thread checks it right after `sigwait` and
    // leaves instead of waiting again, which the join below depends on.
    m_stopping->store(true);
    ::kill(::getpid(), SIGUSR2);
    m_thread.reset();   // joins
}
