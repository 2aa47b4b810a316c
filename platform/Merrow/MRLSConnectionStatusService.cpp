/*
 * Holds one connection status for the process and tells observers when it changes. setStatus does
 * the work: under the lock it stores the status, stamps the date and collects the living
 * observers, then it calls them unlocked. The service never keeps an observer alive, so expired
 * entries can stay in the list until removeObserver sweeps them out.
 */
#include <Merrow/MRLSConnectionStatusService.h>

#include <Core/Clock.h>

const char* MRLSConnectionStatusName(uint32_t status)
{
    switch (status) {
    case MRLSConnectionStatusStartup: return "MRLSConnectionStatusStartup";
    case MRLSConnectionStatusDisconnected: return "MRLSConnectionStatusDisconnected";
    case MRLSConnectionStatusConnected: return "MRLSConnectionStatusConnected";
    case MRLSConnectionStatusConnectedWiFi: return "MRLSConnectionStatusConnectedWiFi";
    case MRLSConnectionStatusDisconnectPending: return "MRLSConnectionStatusDisconnectPending";
    case MRLSConnectionStatusDisconnectedCloudReachable: return "MRLSConnectionStatusDisconnectedCloudReachable";
    }
    // Reached by numbers outside the enum, such as 6.
    return "unknown";
}

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<MRLSConnectionStatusService> s_shared;
}

std::shared_ptr<MRLSConnectionStatusService> MRLSConnectionStatusService::sharedInstance()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<MRLSConnectionStatusService>();
    return s_shared;
}

void MRLSConnectionStatusService::resetSharedForTesting()
{
    std::lock_guard lock(s_sharedMutex);
    // Callers that hold the old service keep it; the next sharedInstance call makes a new one with
    // no observers.
    s_shared.reset();
}

uint32_t MRLSConnectionStatusService::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

std::optional<core::Date> MRLSConnectionStatusService::lastConnection() const
{
    std::lock_guard lock(m_mutex);
    return m_lastConnection;
}

void MRLSConnectionStatusService::addObserver(const std::shared_ptr<MRLSConnectionStatusObserver>& observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_mutex);
    // Duplicates are not filtered: an observer added twice is called twice per change, and one
    // removeObserver takes out both entries.
    m_observers.push_back(observer);
}

void MRLSConnectionStatusService::removeObserver(const MRLSConnectionStatusObserver* observer)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_observers, [&](const auto& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

size_t MRLSConnectionStatusService::observerCount() const
{
    std::lock_guard lock(m_mutex);
    size_t n = 0;
    // Expired entries are skipped here but not erased.
    for (auto& w : m_observers)
        n += !w.expired();
    return n;
}

void MRLSConnectionStatusService::setStatus(uint32_t status)
{
    std::vector<std::shared_ptr<MRLSConnectionStatusObserver>> observers;
    std::optional<core::Date> last;
    {
        std::lock_guard lock(m_mutex);
        if (status == m_status)
            return;
        m_status = status;
        // A move from Connected to ConnectedWiFi stamps a new date too; any other status keeps the
        // earlier one.
        if (status == MRLSConnectionStatusConnected || status == MRLSConnectionStatusConnectedWiFi)
            m_lastConnection = core::Date::fromTimeIntervalSince1970(core::Clock::current()->now());
        last = m_lastConnection;
        // Strong pointers keep the observers alive through the calls below, where they may add or
        // remove observers or read the status. One removed after this point still hears this
        // change.
        for (auto& w : m_observers)
            if (auto o = w.lock())
                observers.push_back(std::move(o));
    }
    for (auto& o : observers)
        o->connectionStatusDidChange(status, last);
}
