/*
 * Starts child programs, lets the caller wait between steps and takes the children down again. A
 * child is entered with the guard right after it is spawned, so the guard knows what to kill
 * should this process die. Stopping polls for the child's end between waits on m_wake, the
 * semaphore pause uses too, which is how a call from another thread cuts a wait short.
 */
#include <sim/orrin/ProcessSupervisor.h>

#include <Core/Clock.h>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>

namespace orrin {

namespace {

constexpr double kPollInterval = 0.02;

}

ProcessSupervisor::ProcessSupervisor() : m_guard(OrphanGuard::start()), m_wake(core::Semaphore::create())
{
    prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0);
}

ProcessSupervisor::~ProcessSupervisor()
{
    stopAll(1.0);
}

ChildProcess* ProcessSupervisor::start(const ChildProcess::Launch& launch, std::string* error)
{
    auto child = ChildProcess::spawn(launch, error);
    if (!child)
        return nullptr;
    if (m_guard)
        m_guard->watch(child->pid());   // it leads its own process group
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

void ProcessSupervisor::pause(double seconds)
{
    m_wake->wait(core::Deadline::after(seconds));
}

void ProcessSupervisor::wake()
{
    m_wake->signal();
}

void ProcessSupervisor::hurry()
{
    m_hurry.store(true);
    wake();
}

void ProcessSupervisor::stop(ChildProcess& child, double grace, Stopped& entry)
{
    entry.name = child.name();
    if (!child.poll()) {
        entry.wasRunning = true;
        child.signalGroup(SIGTERM);
        child.signalGroup(SIGCONT);   // a stopped child could not act on the SIGTERM
        auto deadline = core::Deadline::after(grace);
        // A wake only brings the next poll forward; hurry ends the loop and goes straight to
        // SIGKILL.
        while (!child.poll() && !deadline.hasPassed() && !m_hurry.load())
            m_wake->wait(core::Deadline::after(kPollInterval));
        if (!child.poll()) {
            entry.killed = true;
            child.signalGroup(SIGKILL);
            child.wait();
        }
    }
    // Whatever it started and left in its group goes with it.
    child.signalGroup(SIGKILL);
    // Set in either case by now, since poll or wait has seen the child's end.
    entry.exit = *child.exit();
}

std::vector<ProcessSupervisor::Stopped> ProcessSupervisor::stopAll(double grace)
{
    std::vector<Stopped> stopped(m_children.size());
    // Three children stop as 2, 1, 0, yet each fills the entry at its own index, so the answer
    // keeps start order.
    for (size_t i = m_children.size(); i-- > 0;)
        stop(*m_children[i], grace, stopped[i]);
    m_guard.reset();   // stopped in order: the guard leaves (and is reaped) before the strays are
    if (!m_children.empty())
        reapStrays(1.0);
    return stopped;
}

void ProcessSupervisor::reapStrays(double seconds)
{
    auto deadline = core::Deadline::after(seconds);
    for (;;) {
        int status = 0;
        // Takes any child of this process, so the supervised children and the guard must have been
        // waited for already; otherwise their ends would be counted as strays.
        pid_t r = waitpid(-1, &status, WNOHANG);
        if (r > 0) {
            ++m_strays;
            continue;
        }
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || deadline.hasPassed())   // ECHILD: nothing left
            return;
        m_wake->wait(core::Deadline::after(kPollInterval));
    }
}

}
