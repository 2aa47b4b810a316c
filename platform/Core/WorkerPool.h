// platform/Core/WorkerPool.h
#pragma once
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace core {

// The threads behind the global queue and the serial queues. A new worker starts whenever work arrives and
// no worker is idle, because callers block workers without limit (waiting for an answer, an alert, a scan);
// at kMaxWorkers it logs once and queues the work until a worker frees up. A worker idle for kIdleSeconds
// (real time) exits and is joined.
//
// At process exit the pool shuts down: queued work is dropped, idle workers are woken and joined, the shutdown
// hooks run (work that serves the whole life of the process, such as the socket loop, ends there), busy
// workers are given kExitGraceSeconds to finish and are joined if they do. A worker still blocked after that
// is left to end with the process: its thread object stays in the pool, which is never destroyed, so exit
// neither hangs on it nor destroys a running thread. Work submitted after shutdown is dropped.
class WorkerPool {
public:
    using Block = std::function<void()>;
    static constexpr size_t kMaxWorkers = 256;
    static constexpr double kIdleSeconds = 5;
    static constexpr double kExitGraceSeconds = 0.5;

    static WorkerPool& shared();

    bool submit(Block block);   // false once the pool has shut down (the block is dropped)
    size_t workerCount() const;
    size_t idleCount() const;
    void shutdown();   // at exit; also usable by a test of its own pool
    // Runs `hook` when the pool shuts down, before busy workers are waited for: it tells a block that never
    // returns by itself to end, so that exit does not wait out the grace for it. Dropped after shutdown.
    void addShutdownHook(Block hook);

    WorkerPool() = default;
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

private:
    struct Worker {
        std::thread thread;
        bool finished = false;
    };
    void workerMain(std::list<Worker>::iterator self);
    void reapFinishedLocked(std::list<std::thread>& out);

    mutable std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_workerEnded;
    std::deque<Block> m_queue;
    std::vector<Block> m_shutdownHooks;
    std::list<Worker> m_workers;
    size_t m_idle = 0;
    size_t m_busy = 0;
    bool m_shutdown = false;
    bool m_capLogged = false;
};

}
