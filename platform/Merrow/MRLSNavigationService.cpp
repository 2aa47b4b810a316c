/*
 * Keeps the shell's current location and a count of navigations behind one mutex, in a service
 * created on first use. navigateToLocation records the move, posts it on the notification center
 * and then calls the completion, in that order on the calling thread.
 */
#include <Merrow/MRLSNavigationService.h>

#include <Core/NotificationCenter.h>

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<MRLSNavigationService> s_shared;
}

std::shared_ptr<MRLSNavigationService> MRLSNavigationService::sharedService()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared)
        s_shared = std::make_shared<MRLSNavigationService>();
    return s_shared;
}

void MRLSNavigationService::resetSharedForTesting()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

void MRLSNavigationService::navigateToLocation(uint32_t location, std::optional<std::string> dockBundleIdentifier,
                                               bool activateDockApp, std::function<void()> completion)
{
    {
        // The lock ends with this block, before the post and the completion, so either may call
        // currentLocation or navigateToLocation without deadlocking on the non-recursive mutex.
        std::lock_guard lock(m_mutex);
        m_location = location;
        ++m_count;
    }
    core::MutableDictionary info;
    info.set("location", static_cast<int64_t>(location));
    if (dockBundleIdentifier)
        info.set("dockBundleIdentifier", *dockBundleIdentifier);
    info.set("activateDockApp", activateDockApp);
    core::NotificationCenter::defaultCenter()->post(MRLSNavigationServiceDidNavigateNotification, {}, info.build());
    if (completion)
        completion();
}

std::optional<uint32_t> MRLSNavigationService::currentLocation() const
{
    std::lock_guard lock(m_mutex);
    return m_location;
}

unsigned MRLSNavigationService::navigationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}
