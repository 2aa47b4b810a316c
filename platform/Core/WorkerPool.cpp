/*
 * Runs submitted blocks on threads that start on demand and end after sitting idle. `submit`
 * queues a block and starts a worker when the queue outnumbers the idle ones; workers loop in
 * `workerMain`, taking blocks from the front. A worker can't join itself, so it marks its entry
 * finished and a later `submit`, `shutdown` or the destructor joins it. Blocks, hooks and joins
 * run without m_mutex, because they may take long or call the pool again.
 */
#include <Core/WorkerPool.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <system_error>

namespace core {

WorkerPool& WorkerPool::shared()
{
    // Never destroyed (see the header): a blocked worker may still be running while the process exits.
    static WorkerPool* pool = [] {
        auto* p = new WorkerPool;
        std::atexit([] { shared().shutdown(); });
        return p;
    }();
    return *pool;
}

WorkerPool::~WorkerPool()
{
    shutdown();
    std::list<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        // Swapping a std::list keeps its nodes, so a running worker's `self` stays valid. The
        // joins below have no time limit, unlike the wait in `shutdown`.
        workers.swap(m_workers);
    }
    for (auto& w : workers)
        if (w.thread.joinable())
            w.thread.join();
}

bool WorkerPool::submit(Block block)
{
    std::list<std::thread> reaped;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return false;   // the process is exiting: nothing will run it
        reapFinishedLocked(reaped);
        m_queue.push_back(std::move(block));
        // The queue still holds blocks that idle workers were woken for but have not taken. With
        // one idle worker, a first block starts no thread; a second one arriving before the first
        // is taken does (2 > 1).
        if (m_queue.size() > m_idle) {
            if (m_workers.size() < kMaxWorkers) {
                auto it = m_workers.emplace(m_workers.end());
                try {
                    // The new thread blocks on m_mutex until this call releases it, so `thread` is
                    // assigned before the worker can mark its entry finished.
                    it->thread = std::thread([this, it] { workerMain(it); });
                } catch (const std::system_error& e) {
                    m_workers.erase(it);
                    std::fprintf(stderr, "[core] worker pool: cannot start a worker (%s); work waits\n", e.what());
                }
            } else if (!m_capLogged) {
                m_capLogged = true;
                std::fprintf(stderr, "[core] worker pool: %zu workers, all busy; further work waits for one\n",
                             kMaxWorkers);
            }
        }
        m_workAvailable.notify_one();
    }
    for (auto& t : reaped)
        t.join();
    return true;
}

void WorkerPool::workerMain(std::list<Worker>::iterator self)
{
    pthread_setname_np(pthread_self(), "core.worker");
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_shutdown)
            break;
        if (!m_queue.empty()) {
            Block block = std::move(m_queue.front());
            m_queue.pop_front();
            ++m_busy;
            lock.unlock();
            block();
            block = nullptr;   // what it captured goes before the worker counts as free
            lock.lock();
            --m_busy;
            continue;
        }
        ++m_idle;
        bool woken = m_workAvailable.wait_for(lock, std::chrono::duration<double>(kIdleSeconds),
                                              [&] { return m_shutdown || !m_queue.empty(); });
        --m_idle;
        if (!woken)
            break;   // idle too long
    }
    // Once the lock is released the entry may be erased, so `self` must not be used after this.
    self->finished = true;
    m_workerEnded.notify_all();
}

void WorkerPool::reapFinishedLocked(std::list<std::thread>& out)
{
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->finished) {
            out.push_back(std::move(it->thread));
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

size_t WorkerPool::workerCount() const
{
    std::lock_guard lock(m_mutex);
    size_t live = 0;
    for (auto& w : m_workers)
        live += w.finished ? 0 : 1;
    return live;
}

size_t WorkerPool::idleCount() const
{
    std::lock_guard lock(m_mutex);
    return m_idle;
}

void WorkerPool::addShutdownHook(Block hook)
{
    std::lock_guard lock(m_mutex);
    if (!m_shutdown)
        m_shutdownHooks.push_back(std::move(hook));
}

void WorkerPool::shutdown()
{
    // Declared outside the locked scope, so what the dropped blocks captured is destroyed after
    // m_mutex is released.
    std::deque<Block> dropped;
    std::vector<Block> hooks;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown)
            return;
        m_shutdown = true;
        dropped.swap(m_queue);
        hooks.swap(m_shutdownHooks);
        m_workAvailable.notify_all();
    }
    for (auto& hook : hooks)
        hook();
    std::list<std::thread> ended;
    {
        std::unique_lock lock(m_mutex);
        // The result is ignored: after a timeout the reap below still moves out just the finished
        // workers, so no join waits for a running block.
        m_workerEnded.wait_for(lock, std::chrono::duration<double>(kExitGraceSeconds), [&] {
            for (auto& w : m_workers)
                if (!w.finished)
                    return false;
            return true;
        });
        reapFinishedLocked(ended);
    }
    for (auto& t : ended)
        t.join();
}

}
