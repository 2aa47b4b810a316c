/*
 * Counts tasks in flight and releases waiters and stored notify blocks when the count reaches
 * zero. The condition's mutex guards both the count and the notify list, so a notify either sees
 * tasks pending and is stored, or sees zero and is submitted directly; none can slip in between.
 * Blocks are handed to their queues only after the lock is released.
 */
#include <Core/DispatchGroup.h>

#include <Core/Condition.h>
#include <Core/DispatchQueue.h>
#include <cstdio>
#include <cstdlib>

namespace core {

std::shared_ptr<DispatchGroup> DispatchGroup::create() { return std::make_shared<DispatchGroup>(); }

DispatchGroup::DispatchGroup() : m_condition(Condition::create()) {}

void DispatchGroup::enter()
{
    std::lock_guard lock(m_condition->mutex());
    ++m_count;
}

void DispatchGroup::leave()
{
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, Block>> ready;
    {
        std::lock_guard lock(m_condition->mutex());
        if (m_count == 0) {
            std::fprintf(stderr, "[core] DispatchGroup::leave without a matching enter\n");
            std::abort();
        }
        if (--m_count > 0)
            return;
        // Emptying the list under the lock means a stored block is submitted for one drop to zero
        // only, even if the group is entered again at once.
        ready.swap(m_notify);
        m_condition->notifyAll();
    }
    for (auto& [queue, block] : ready)
        queue->async(std::move(block));
}

void DispatchGroup::async(const std::shared_ptr<DispatchQueue>& queue, Block block)
{
    // Entered before queueing, so a `wait` or `notify` right after this call already counts the
    // task.
    enter();
    queue->async([self = shared_from_this(), block = std::move(block)] {
        block();
        self->leave();
    });
}

void DispatchGroup::notify(const std::shared_ptr<DispatchQueue>& queue, Block block)
{
    {
        std::lock_guard lock(m_condition->mutex());
        if (m_count > 0) {
            m_notify.emplace_back(queue, std::move(block));
            return;
        }
    }
    queue->async(std::move(block));
}

bool DispatchGroup::wait(std::optional<Deadline> deadline)
{
    std::unique_lock lock(m_condition->mutex());
    std::optional<double> until;
    if (deadline)
        until = deadline->monotonic();
    return m_condition->waitUntil(lock, until, [&] { return m_count == 0; });
}

}
