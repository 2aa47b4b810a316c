/*
 * Keeps a list of monitors in priority order, which `dispatch` walks from the top until one keeps
 * the event. The list holds weak references, so being listed does not keep a monitor alive, and
 * expired entries are dropped whenever the list changes.
 */
#include <Vexbase/VBHardwareButtonSource.h>

#include <Vexbase/VBHardwareButtonEventMonitor.h>
#include <algorithm>

namespace {
std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}
std::shared_ptr<VBHardwareButtonSource>& sharedSlot()
{
    static std::shared_ptr<VBHardwareButtonSource> source;
    return source;
}
}

std::shared_ptr<VBHardwareButtonSource> VBHardwareButtonSource::shared()
{
    std::lock_guard lock(sharedMutex());
    if (!sharedSlot())
        sharedSlot() = std::make_shared<VBHardwareButtonSource>();
    return sharedSlot();
}

// Holders of the old source keep it; the next `shared` call makes a new one.
void VBHardwareButtonSource::resetShared()
{
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

// Adding a monitor again moves it behind its equals. With 200 and 26 listed, 100 goes between them
// and another 26 goes last. Reading a priority takes that monitor's lock, so the caller must not
// hold it.
void VBHardwareButtonSource::add(const std::shared_ptr<VBHardwareButtonEventMonitor>& monitor)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_monitors, [&](const auto& m) { return m.expired() || m.lock() == monitor; });
    // After every monitor of the same or a higher priority.
    auto at = std::find_if(m_monitors.begin(), m_monitors.end(), [&](const auto& m) {
        auto other = m.lock();
        return other && other->priority() < monitor->priority();
    });
    m_monitors.insert(at, monitor);
}

void VBHardwareButtonSource::remove(const VBHardwareButtonEventMonitor* monitor)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_monitors, [&](const auto& m) {
        auto other = m.lock();
        return !other || other.get() == monitor;
    });
}

size_t VBHardwareButtonSource::monitorCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<size_t>(std::count_if(m_monitors.begin(), m_monitors.end(), [](const auto& m) { return !m.expired(); }));
}

bool VBHardwareButtonSource::dispatch(uint64_t event)
{
    // Strong references keep the monitors alive through the loop, which runs without the list's
    // lock.
    std::vector<std::shared_ptr<VBHardwareButtonEventMonitor>> monitors;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& m : m_monitors)
            if (auto monitor = m.lock())
                monitors.push_back(monitor);
    }
    for (const auto& monitor : monitors) {
        auto take = monitor->take(event);
        if (take.wanted && !take.passesOn)
            return true;
    }
    return false;
}
