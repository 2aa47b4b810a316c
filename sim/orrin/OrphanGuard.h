// sim/orrin/OrphanGuard.h
#pragma once
#include <memory>
#include <sys/types.h>

namespace orrin {

// Ends the programs of a run when the command itself is gone, even by SIGKILL (when nothing of ours can run).
// A small guard process, forked at the start, holds the reading end of a pipe whose writing end only this
// process holds; it learns the process group of every program started and, when the pipe reaches its end
// without an orderly farewell, kills those groups and exits.
//
//     auto guard = OrphanGuard::start();
//     guard->watch(child->pid());     // the child leads its own group
//     ...
//     guard->dismiss();               // orderly end: the programs were stopped by us
class OrphanGuard {
public:
    // Absent when the guard cannot be made (the run goes on unguarded).
    static std::unique_ptr<OrphanGuard> start();
    ~OrphanGuard();   // dismisses

    void watch(pid_t group);
    void forget(pid_t group);
    void dismiss();

    OrphanGuard(int writeEnd, pid_t guard) : m_writeEnd(writeEnd), m_guard(guard) {}

private:
    void send(int op, pid_t group);

    int m_writeEnd;
    pid_t m_guard;
};

}
