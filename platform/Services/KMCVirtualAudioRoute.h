// platform/Services/KMCVirtualAudioRoute.h
#pragma once
#include <Core/Object.h>
#include <optional>
#include <string>

// How the simulated route answers a pick: it connects after its delay, reports that connecting failed after
// its delay, or never answers.
enum class KMCRoutePickOutcome { Connect, Fail, Silent };

// One place audio can play: the watch's speaker, a system route or a paired Bluetooth device. The routing
// service keeps one object per route for the life of the process, so a route is the same object across
// changes; two routes are equal when their identifiers are.
class KMCVirtualAudioRoute : public core::Object {
public:
    KMCVirtualAudioRoute(std::string identifier, std::optional<std::string> name, bool systemSpeaker,
                         std::optional<std::string> systemRoute, std::optional<std::string> bluetoothDevice);

    const std::string& identifier() const { return m_identifier; }
    const std::optional<std::string>& name() const { return m_name; }
    bool isSystemSpeaker() const { return m_systemSpeaker; }
    const std::optional<std::string>& systemRoute() const { return m_systemRoute; }
    const std::optional<std::string>& bluetoothDevice() const { return m_bluetoothDevice; }
    bool isPicked() const;
    bool isEqualToRoute(const KMCVirtualAudioRoute& other) const { return m_identifier == other.m_identifier; }

    // Whether the wearer can pick it: it has a name of at least one character, else a system route, else a
    // Bluetooth device.
    bool isUserPickableRoute() const;

    KMCRoutePickOutcome pickOutcome() const { return m_outcome; }
    double pickDelay() const { return m_pickDelay; }
    void setPickBehaviour(KMCRoutePickOutcome outcome, double delay);

    std::string description() const override;

private:
    friend class KMCAudioRouteTable;
    std::string m_identifier;
    std::optional<std::string> m_name;
    bool m_systemSpeaker;
    std::optional<std::string> m_systemRoute;
    std::optional<std::string> m_bluetoothDevice;
    KMCRoutePickOutcome m_outcome = KMCRoutePickOutcome::Connect;
    double m_pickDelay = 1.0;
};
