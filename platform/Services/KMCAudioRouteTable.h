// platform/Services/KMCAudioRouteTable.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Services/KMCVirtualAudioRoute.h>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

// The watch's audio routes and which one is picked: one table per process, loaded from the profile's "audio"
// section ("routes": [{"name", "speaker", "systemRoute", "bluetoothDevice", "picked", "pick": "connect" |
// "fail" | "silent", "pickDelay"}]); a watch without the section has only its speaker. Listeners (the routing
// managers) hear every change on the thread that made it: a pick's answer comes on the main queue.
class KMCAudioRouteTable : public std::enable_shared_from_this<KMCAudioRouteTable> {
public:
    enum class Change { Routes, BluetoothFailed, SystemRouteFailed };
    using Listener = std::function<void(Change)>;

    static std::shared_ptr<KMCAudioRouteTable> shared();
    static void setShared(std::shared_ptr<KMCAudioRouteTable> table);   // test seam; empty = load again
    static std::shared_ptr<KMCAudioRouteTable> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);
    static std::shared_ptr<KMCAudioRouteTable> withRoutes(std::vector<std::shared_ptr<KMCVirtualAudioRoute>> routes,
                                                          std::shared_ptr<KMCVirtualAudioRoute> picked);

    std::vector<std::shared_ptr<KMCVirtualAudioRoute>> routes() const;
    std::shared_ptr<KMCVirtualAudioRoute> pickedRoute() const;
    bool isPicked(const KMCVirtualAudioRoute& route) const;

    // Starts picking: the route answers as its pick behaviour says, on the main queue after its delay.
    void pick(const std::shared_ptr<KMCVirtualAudioRoute>& route);
    // Changes of the simulated watch (tests, the wearer): a route appears, goes away, or is picked at once.
    void addRoute(const std::shared_ptr<KMCVirtualAudioRoute>& route);
    void removeRoute(const std::string& identifier);
    void setPicked(const std::shared_ptr<KMCVirtualAudioRoute>& route);
    std::vector<std::string> pickRequests() const;   // identifiers, in order

    // The listener is called until the returned token is dropped.
    std::shared_ptr<void> addListener(Listener listener);

private:
    void tell(Change change);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<KMCVirtualAudioRoute>> m_routes;
    std::shared_ptr<KMCVirtualAudioRoute> m_picked;
    std::vector<std::string> m_pickRequests;
    std::vector<std::weak_ptr<Listener>> m_listeners;
};
