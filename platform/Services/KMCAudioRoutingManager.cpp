/*
 * Gives clients a view of the shared route table and turns its changes into notifications. The
 * manager stores no routes: each query or pick goes to the table that is shared at that moment,
 * while observation stays with the table it began on. A test that replaces the table must do so
 * before observing begins.
 */
#include <Core/NotificationCenter.h>
#include <Hardware/DeviceAnswers.h>
#include <Services/KMCAudioRouteTable.h>
#include <Services/KMCAudioRoutingManager.h>

std::shared_ptr<KMCAudioRoutingManager> KMCAudioRoutingManager::create()
{
    return std::make_shared<KMCAudioRoutingManager>();
}

std::vector<std::shared_ptr<KMCVirtualAudioRoute>> KMCAudioRoutingManager::virtualAudioRoutes() const
{
    auto routes = KMCAudioRouteTable::shared()->routes();
    // Filters the copy the table returned, so the table keeps its speaker. With the default
    // setting, a table holding just the speaker gives an empty list.
    if (!m_speakerRouteEnabled)
        std::erase_if(routes, [](const auto& route) { return route->isSystemSpeaker(); });
    return routes;
}

std::shared_ptr<KMCVirtualAudioRoute> KMCAudioRoutingManager::pickedVirtualAudioRoute() const
{
    return KMCAudioRouteTable::shared()->pickedRoute();
}

void KMCAudioRoutingManager::pickVirtualAudioRoute(const std::shared_ptr<KMCVirtualAudioRoute>& route)
{
    KMCAudioRouteTable::shared()->pick(route);
}

void KMCAudioRoutingManager::beginObservingAudioRoutes()
{
    // A second registration would post each change twice.
    if (m_observation)
        return;
    // The manager owns the token and the token owns the listener, so a strong capture would form a
    // cycle and the manager would never be destroyed.
    std::weak_ptr<KMCAudioRoutingManager> weak = std::static_pointer_cast<KMCAudioRoutingManager>(shared_from_this());
    m_observation = KMCAudioRouteTable::shared()->addListener([weak](KMCAudioRouteTable::Change change) {
        auto self = weak.lock();
        if (!self)
            return;
        const char* name = KMCVirtualAudioRoutesDidChangeNotification;
        if (change == KMCAudioRouteTable::Change::BluetoothFailed)
            name = KMCPairedBluetoothAudioDeviceFailedToConnectNotification;
        else if (change == KMCAudioRouteTable::Change::SystemRouteFailed)
            name = KMCSystemAudioRouteFailedToConnectNotification;
        core::NotificationCenter::defaultCenter()->post(name, self);
    });
}

std::string KMULocalDeviceLocalizedModelName()
{
    auto answer = hw::QDCopyAnswer("DeviceName");
    // A missing, non-text or empty name falls through to "Watch".
    if (answer && answer->ifString() && !answer->ifString()->empty())
        return *answer->ifString();
    return "Watch";
}
