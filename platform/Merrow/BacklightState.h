// platform/Merrow/BacklightState.h
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace merrow {

// What the shell holds for each display: the backlight assertions in force. While one prevents screen-off the
// display stays lit; while one prevents gestures the wake and sleep gestures are ignored. Each assertion is
// also held in the watch's display state (sys::DisplayState), where those of every process meet.
class BacklightState {
public:
    struct Held {
        uint64_t identifier;
        std::string reason;
        std::string display;
        bool preventsScreenOff;
        bool preventsGestures;
    };

    static BacklightState& shared();

    uint64_t add(std::string reason, std::string display, bool preventsScreenOff, bool preventsGestures);
    void remove(uint64_t identifier);

    std::vector<Held> held() const;   // oldest first
    bool isScreenOffPrevented(const std::string& display) const;
    bool areGesturesPrevented(const std::string& display) const;
    void removeAllForTesting();

private:
    mutable std::mutex m_mutex;
    std::vector<Held> m_held;
    uint64_t m_next = 1;
    std::map<uint64_t, uint64_t> m_shared;   // our identifier -> the display state's
};

}
