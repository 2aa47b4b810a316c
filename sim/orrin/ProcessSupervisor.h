// sim/orrin/ProcessSupervisor.h
#pragma once
#include <Core/Semaphore.h>
#include <sim/orrin/ChildProcess.h>
#include <sim/orrin/OrphanGuard.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orrin {

// The programs of one run, started in order and stopped in the reverse order: each gets SIGTERM (its whole
// process group), `grace` seconds to end, then SIGKILL. The supervisor is the subreaper of what its children
// start, so that what they leave behind is reaped too. Should this process be killed outright, an OrphanGuard
// kills the children's groups at once.
//
//     ProcessSupervisor supervisor;
//     auto* daemon = supervisor.start({"checkwelld", path, {}, env, log}, &error);
//     supervisor.pause(0.2);          // returns early on `wake`
//     supervisor.stopAll(3.0);
class ProcessSupervisor {
public:
    struct Stopped {
        std::string name;
        ProcessExit exit;
        bool wasRunning = false;   // it had to be stopped (it had not ended by itself)
        bool killed = false;       // it ignored SIGTERM for the grace period
    };

    ProcessSupervisor();
    ~ProcessSupervisor();   // stops what still runs
    ProcessSupervisor(const ProcessSupervisor&) = delete;
    ProcessSupervisor& operator=(const ProcessSupervisor&) = delete;

    // The child, owned by the supervisor, or nullptr with *error set.
    ChildProcess* start(const ChildProcess::Launch& launch, std::string* error);
    const std::vector<std::unique_ptr<ChildProcess>>& children() const { return m_children; }

    // Waits up to `seconds` on the installed clock, or less when `wake` is called (from any thread).
    void pause(double seconds);
    void wake();
    // From then on stops do not wait for the grace period (a second Ctrl-C).
    void hurry();

    // Stops every child still running, newest first, and reaps everything. Answers one entry per child, in
    // start order. Safe to call twice (the second call has nothing left to do).
    std::vector<Stopped> stopAll(double grace);

    // Processes left behind by the children (their own children that outlived them), reaped after a stop.
    int strayProcessesReaped() const { return m_strays; }

private:
    void stop(ChildProcess& child, double grace, Stopped& entry);
    void reapStrays(double seconds);

    std::vector<std::unique_ptr<ChildProcess>> m_children;
    std::unique_ptr<OrphanGuard> m_guard;
    std::shared_ptr<core::Semaphore> m_wake;
    std::atomic<bool> m_hurry{false};
    int m_strays = 0;
};

}
