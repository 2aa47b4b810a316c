// platform/Radios/AudioSession.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <Hardware/ProfileSubstitute.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace radios {

// Port types of an audio route's inputs and outputs.
inline constexpr const char* kAudioSessionPortBuiltInSpeaker = "Speaker";
inline constexpr const char* kAudioSessionPortHeadphones = "Headphones";
inline constexpr const char* kAudioSessionPortLineOut = "LineOut";
inline constexpr const char* kAudioSessionPortBluetoothA2DP = "BluetoothA2DPOutput";

struct AudioSessionPortDescription {
    std::string portType;
    std::string portName;
};

struct AudioSessionRouteDescription {
    std::vector<AudioSessionPortDescription> outputs;
};

// The audio session of the watch: where sound goes now. The route is the one the profile's "audio" section
// marks "picked" (its "portType", or a type derived from the route: speaker, Bluetooth device), the built-in
// speaker without one; a wired port plugged in (headphones, line out: the wearer or a test) takes the route
// over until it is pulled out. Tests replace it with `setShared`.
class AudioSession : public hw::ProfileSubstitute {
public:
    static std::shared_ptr<AudioSession> sharedInstance();
    static void setShared(std::shared_ptr<AudioSession> session);   // test seam; empty = load again
    static std::shared_ptr<AudioSession> create();                  // the built-in speaker only
    static std::shared_ptr<AudioSession> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    AudioSessionRouteDescription currentRoute() const;

    void setRouteOutput(AudioSessionPortDescription output);   // the picked route's output
    void plugIn(AudioSessionPortDescription port);             // a wired port; replaces one of the same type
    bool unplug(const std::string& portType);                  // false when no such port is plugged in

private:
    mutable std::mutex m_mutex;
    AudioSessionPortDescription m_routeOutput{kAudioSessionPortBuiltInSpeaker, "Speaker"};
    std::vector<AudioSessionPortDescription> m_plugged;
};

}
