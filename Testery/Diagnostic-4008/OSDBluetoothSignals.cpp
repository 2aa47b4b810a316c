/*
 * Counts reports by kind under the condition's own mutex, so a report that arrives between taking
 * a mark and starting the wait still ends that wait.
 */
#include <Testery/Diagnostic-4008/OSDBluetoothSignals.h>

#include <mutex>

uint64_t OSDBluetoothSignals::mark(Event event) const
{
    std::lock_guard lock(m_condition->mutex());
    return m_counts[index(event)];
}

void OSDBluetoothSignals::signal(Event event)
{
    std::lock_guard lock(m_condition->mutex());
    ++m_counts[index(event)];
    m_condition->notifyAll();
}

bool OSDBluetoothSignals::waitAfter(Event event, uint64_t mark, std::optional<core::Deadline> deadline)
{
    std::unique_lock lock(m_condition->mutex());
    std::optional<double> until;
    if (deadline)
        until = deadline->monotonic();
    // With a mark of 3, the wait ends once the count reaches 4.
    return m_condition->waitUntil(lock, until, [&] { return m_counts[index(event)] > mark; });
}
