#include <Core/Semaphore.h>

#include <Core/Condition.h>

namespace core {

std::shared_ptr<Semaphore> Semaphore::create(long value) { return std::make_shared<Semaphore>(value); }

Semaphore::Semaphore(long value) : m_condition(Condition::create()), m_value(value) {}

void Semaphore::signal()
{
    // Told after the lock is let go, so that the waiter it wakes does not at once block on the lock; the
    // condition is held meanwhile, since a waiter that sees the count may return and destroy the semaphore.
    std::shared_ptr<Condition> condition = m_condition;
    {
        std::lock_guard lock(condition->mutex());
        ++m_value;
    }
    condition->notifyOne();
}

bool Semaphore::wait(std::optional<Deadline> deadline)
{
    std::unique_lock lock(m_condition->mutex());
    std::optional<double> until;
    if (deadline)
        until = deadline->monotonic();
    if (!m_condition->waitUntil(lock, until, [&] { return m_value > 0; }))
        return false;
    --m_value;
    return true;
}

}
