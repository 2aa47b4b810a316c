// platform/Services/KMCAudioRoutingManager.h
#pragma once
#include <Services/KMCVirtualAudioRoute.h>
#include <memory>
#include <string>
#include <vector>

// Posted on the default in-process notification center with the manager as object, where the routing service
// makes the change (a pick's answer arrives on the main queue), once the manager observes audio routes.
inline constexpr const char* KMCVirtualAudioRoutesDidChangeNotification = "KMCVirtualAudioRoutesDidChangeNotification";
inline constexpr const char* KMCPairedBluetoothAudioDeviceFailedToConnectNotification =
    "KMCPairedBluetoothAudioDeviceFailedToConnectNotification";
inline constexpr const char* KMCSystemAudioRouteFailedToConnectNotification =
    "KMCSystemAudioRouteFailedToConnectNotification";

// A client of the audio routing service: the routes audio can take, the picked one, and picking another.
class KMCAudioRoutingManager : public core::Object {
public:
    static std::shared_ptr<KMCAudioRoutingManager> create();   // "new"

    bool isSpeakerRouteEnabled() const { return m_speakerRouteEnabled; }
    void setSpeakerRouteEnabled(bool enabled) { m_speakerRouteEnabled = enabled; }
    const std::string& routingControllerName() const { return m_controllerName; }
    void setRoutingControllerName(std::string name) { m_controllerName = std::move(name); }

    // The routes in the service's order (without the speaker unless its route is enabled).
    std::vector<std::shared_ptr<KMCVirtualAudioRoute>> virtualAudioRoutes() const;
    std::shared_ptr<KMCVirtualAudioRoute> pickedVirtualAudioRoute() const;
    void pickVirtualAudioRoute(const std::shared_ptr<KMCVirtualAudioRoute>& route);

    void beginObservingAudioRoutes();
    bool isObservingAudioRoutes() const { return m_observation != nullptr; }

private:
    bool m_speakerRouteEnabled = false;
    std::string m_controllerName;
    std::shared_ptr<void> m_observation;
};

// The watch's model name as the media framework shows it ("Watch").
std::string KMULocalDeviceLocalizedModelName();
