#include <Core/Semaphore.h>

#include <Core/Condition.h>

namespace core {

std::shared_ptr<Semaphore> Semaphore::create(long value) { return std::make_shared<Semaphore>(value); }

Semaphore::Semaphore(long value) : m_condition(Condition::create()), m_value(value) {}

void Semaphore::signal()
{
    std::lock_guard lock(m_condition->mutex());
    ++m_value;
    m_condition->notifyOne();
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
