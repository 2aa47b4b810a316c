/*
 * Holds the apps' wake requests in a mutex-guarded list with at most one entry per bundle, the
 * newest last. setViewOnWake edits the list, and screenDidWake takes the last entry, posts it and
 * returns it.
 */
#include <Merrow/MRLSViewOnWakeService.h>

#include <Core/NotificationCenter.h>

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<MRLSViewOnWakeService> s_shared;
}

std::shared_ptr<MRLSViewOnWakeService> MRLSViewOnWakeService::sharedInstance()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<MRLSViewOnWakeService>();
    return s_shared;
}

void MRLSViewOnWakeService::resetSharedForTesting()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

bool MRLSViewOnWakeService::setViewOnWake(const std::string& bundleIdentifier, const std::string& requestIdentifier,
                                          bool enabled)
{
    if (bundleIdentifier.empty())
        return false;
    std::lock_guard lock(m_mutex);
    // The old entry goes first, even when enabling, so asking again moves the bundle to the end
    // with its new identifier: A, B, then A again leaves B, A.
    std::erase_if(m_requests, [&](const Request& r) { return r.bundleIdentifier == bundleIdentifier; });
    if (enabled)
        m_requests.push_back({bundleIdentifier, requestIdentifier});
    return true;
}

std::optional<std::string> MRLSViewOnWakeService::bundleToShowOnWake() const
{
    std::lock_guard lock(m_mutex);
    if (m_requests.empty())
        return std::nullopt;
    return m_requests.back().bundleIdentifier;
}

std::optional<std::string> MRLSViewOnWakeService::requestIdentifierFor(const std::string& bundleIdentifier) const
{
    std::lock_guard lock(m_mutex);
    for (auto& r : m_requests)
        if (r.bundleIdentifier == bundleIdentifier)
            return r.requestIdentifier;
    return std::nullopt;
}

std::optional<std::string> MRLSViewOnWakeService::screenDidWake()
{
    // This call takes and releases the mutex, so observers of the notification may call back into
    // the service without deadlocking.
    auto bundle = bundleToShowOnWake();
    core::MutableDictionary info;
    if (bundle)
        info.set("bundleIdentifier", *bundle);
    core::NotificationCenter::defaultCenter()->post(MRLSScreenDidWakeNotification, {}, info.build());
    return bundle;
}
