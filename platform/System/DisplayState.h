// platform/System/DisplayState.h
#pragma once
#include <System/SystemHub.h>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace sys {

class SystemChannel;

// Where gravity points, in g, in the watch's axes (face up: {0, 0, -1}).
struct Gravity {
    double x = 0;
    double y = 0;
    double z = -1;
};

// The watch's display as every process sees it: brightness (0 to 1), the backlight (on while any process holds
// an assertion that prevents screen-off; a process that dies gives its assertions up), the wrist (raised or
// lowered) and the orientation. Each change is posted as a system-wide notification whose state carries the
// new value: brightness as the bits of the double, the backlight and the wrist as 0 or 1 (1: on, raised), the
// orientation as a count of changes (read `orientation`).
class DisplayState {
public:
    static constexpr const char* kBrightnessNotification = SystemHub::kBrightnessNotification;
    static constexpr const char* kBacklightNotification = SystemHub::kBacklightNotification;
    static constexpr const char* kWristNotification = SystemHub::kWristNotification;
    static constexpr const char* kOrientationNotification = SystemHub::kOrientationNotification;

    static std::shared_ptr<DisplayState> shared();
    static void setShared(std::shared_ptr<DisplayState> state);   // test seam; empty = made again
    explicit DisplayState(std::shared_ptr<SystemChannel> channel);

    double brightness() const;
    void setBrightness(double brightness);   // held to 0..1; not a number is ignored
    bool isBacklightOn() const;
    // An identifier for removeBacklightAssertion (0 when the server cannot be reached).
    uint64_t addBacklightAssertion(const std::string& reason, bool preventsScreenOff, bool preventsGestures);
    void removeBacklightAssertion(uint64_t identifier);
    bool isWristRaised() const;
    void setWristRaised(bool raised);
    Gravity orientation() const;
    void setOrientation(const Gravity& gravity);

    // The whole state as the server holds it (empty when it cannot be reached).
    core::Dictionary snapshot() const;

private:
    std::shared_ptr<SystemChannel> m_channel;
    std::atomic<uint64_t> m_nextAssertion{1};
};

}
