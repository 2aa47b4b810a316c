/*
 * Feeds blocks from a pending list to a dispatch queue while the number handed over stays below a
 * limit. Adding an operation, changing the limit and the end of an operation each lead to
 * startReadyLocked, which moves blocks from the front of the list to the target. The condition's
 * mutex guards the list, the limit and the running count, and waiters are woken once list and
 * count are both empty. A thread-local pointer marks the queue being served, for current and for
 * the self-wait check.
 */
#include <Core/OperationQueue.h>

#include <Core/Condition.h>
#include <Core/DispatchQueue.h>
#include <Core/RunLoop.h>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace core {

namespace {
thread_local const OperationQueue* t_runningFor = nullptr;   // the queue whose operation this thread runs
}

std::shared_ptr<OperationQueue> OperationQueue::create(std::string name)
{
    return std::make_shared<OperationQueue>(std::move(name), DispatchQueue::global());
}

std::shared_ptr<OperationQueue> OperationQueue::mainQueue()
{
    // Allocated once and never freed, so the main queue stays usable while other statics are
    // destroyed.
    static auto* queue = [] {
        auto q = std::make_shared<OperationQueue>("main", DispatchQueue::main());
        q->setMaxConcurrentOperationCount(1);
        return new std::shared_ptr<OperationQueue>(std::move(q));
    }();
    return *queue;
}

std::shared_ptr<OperationQueue> OperationQueue::current()
{
    if (t_runningFor)
        return const_cast<OperationQueue*>(t_runningFor)->shared_from_this();
    return isMainThread() ? mainQueue() : nullptr;
}

OperationQueue::OperationQueue(std::string name, std::shared_ptr<DispatchQueue> target)
    : m_name(std::move(name)), m_target(std::move(target)), m_condition(Condition::create())
{
}

long OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_condition->mutex());
    return m_max;
}

void OperationQueue::setMaxConcurrentOperationCount(long count)
{
    std::lock_guard lock(m_condition->mutex());
    m_max = count < 0 ? kDefaultMaxConcurrent : count;
    // A raised limit may free places at once; a lowered one stops no running operation.
    startReadyLocked();
}

bool OperationQueue::mayStartLocked() const { return m_max < 0 || m_running < m_max; }

void OperationQueue::addOperation(Operation operation)
{
    std::lock_guard lock(m_condition->mutex());
    m_pending.push_back(std::move(operation));
    startReadyLocked();
}

// Needs the mutex held. Blocks count as running from the hand-over, not from their first
// instruction: with a limit of 2 and three added, two are handed over and the third waits for
// operationEnded.
void OperationQueue::startReadyLocked()
{
    while (!m_pending.empty() && mayStartLocked()) {
        Operation operation = std::move(m_pending.front());
        m_pending.pop_front();
        ++m_running;
        // The captured self keeps the queue alive until its operation has ended.
        m_target->async([self = shared_from_this(), operation = std::move(operation)] {
            // Saved and restored because an operation may run inside another on the same thread.
            const OperationQueue* saved = std::exchange(t_runningFor, self.get());
            operation();
            t_runningFor = saved;
            self->operationEnded();
        });
    }
}

void OperationQueue::operationEnded()
{
    std::lock_guard lock(m_condition->mutex());
    --m_running;
    startReadyLocked();
    if (m_running == 0 && m_pending.empty())
        m_condition->notifyAll();
}

void OperationQueue::cancelAllOperations()
{
    std::deque<Operation> dropped;   // destroyed after the lock is released
    std::lock_guard lock(m_condition->mutex());
    dropped.swap(m_pending);
    // With a limit of 0, operations may be pending while none runs; no operationEnded would then
    // wake the waiters.
    if (m_running == 0)
        m_condition->notifyAll();
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    if (t_runningFor == this) {
        std::fprintf(stderr, "[core] OperationQueue \"%s\": waiting for all operations from one of them would "
                             "deadlock\n", m_name.c_str());
        std::abort();
    }
    std::unique_lock lock(m_condition->mutex());
    m_condition->wait(lock, [&] { return m_pending.empty() && m_running == 0; });
}

size_t OperationQueue::operationCount() const
{
    std::lock_guard lock(m_condition->mutex());
    return m_pending.size() + static_cast<size_t>(m_running);
}

}
