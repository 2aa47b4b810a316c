// platform/Hardware/HardwareButtons.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Hardware/HIDEvent.h>
#include <Hardware/ProfileSubstitute.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {
class SystemChannel;
}

namespace hw {

// Button kinds and event kinds of the hardware buttons, as the shell's button listener numbers them.
enum HardwareButtonKind : uint32_t { kButtonCrown = 1, kButtonSide = 2, kButtonRingerSwitch = 3 };
enum HardwareButtonEventKind : uint32_t {
    kButtonEventDown = 0,
    kButtonEventUp = 1,
    kButtonEventPress = 2,
    kButtonEventDoublePress = 3,
    kButtonEventLongPress = 4,
    kButtonEventSwitchOff = 5,   // the ringer switch moved to silent
    kButtonEventSwitchOn = 6,
};

struct HardwareButtonEvent {
    uint32_t button = 0;
    uint32_t event = 0;
    double timestamp = 0;   // monotonic seconds of the installed clock
};

// The HID keyboard key a button also reports as (a usage page and a usage of that page).
struct KeyboardUsage {
    uint32_t page = 0;
    uint32_t usage = 0;
    bool operator==(const KeyboardUsage&) const = default;
};
// Fields of a keyboard HID event (type 3): the usage page, the usage and the down flag (1 down, 0 up).
inline constexpr uint32_t kHIDKeyboardUsagePageField = 0x30000;
inline constexpr uint32_t kHIDKeyboardUsageField = 0x30001;
inline constexpr uint32_t kHIDKeyboardDownField = 0x30002;
// The keys the buttons report unless the profile says otherwise: the side button is the consumer page's lock
// key, the crown its menu key.
inline constexpr KeyboardUsage kSideButtonKeyboardUsage{0x0C, 0x95};
inline constexpr KeyboardUsage kCrownKeyboardUsage{0x0C, 0x40};

// The event source of the watch's hardware buttons. Listeners take events by priority, highest first (equal
// priorities in the order they were added); a listener that answers YES consumes the event and those below it
// do not see it. Loaded from the device profile on first use (which buttons the watch has, the ringer switch's
// position, the keyboard keys of the buttons); tests replace it with `setShared`. Each down and up of a button
// with a keyboard key also goes, as a keyboard HID event, to the keyboard listeners (the event server's
// routers), before any button listener can consume it: the keys are reported by a listener at the top of the
// chain, so they come out in whichever process a press travels through.
//
// With a system server (ORRIN_WATCHD), the shared instance puts its listeners into the watch's one chain across
// processes: a press goes to every process's listeners by priority, and a remote listener is called on the
// system channel's delivery thread. The switch's position is then the server's. The shared instance also plays
// the wearer's "button" and "switch" steps (sys::WearerDispatch).
class HardwareButtons : public ProfileSubstitute, public std::enable_shared_from_this<HardwareButtons> {
public:
    using Listener = std::function<bool(const HardwareButtonEvent&)>;
    using KeyboardListener = std::function<void(const std::shared_ptr<const HIDEvent>&)>;
    // Keys are reported by a listener above every other one, which never consumes.
    static constexpr int kKeyReportingPriority = 1 << 30;

    static std::shared_ptr<HardwareButtons> shared();
    static void setShared(std::shared_ptr<HardwareButtons> buttons);   // test seam; empty = load again
    static std::shared_ptr<HardwareButtons> create(std::vector<uint32_t> buttons = {});
    static std::shared_ptr<HardwareButtons> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    std::vector<uint32_t> buttons() const;
    bool hasButton(uint32_t button) const;
    // The ringer switch's position (YES: ring), absent on a watch without one.
    std::optional<bool> switchIsOn() const;

    uint64_t addListener(int priority, Listener listener);   // a token, never 0
    void removeListener(uint64_t token);
    uint64_t addKeyboardListener(KeyboardListener listener);   // a token, never 0
    void removeKeyboardListener(uint64_t token);

    // The keyboard key a button reports as; absent for a button without one (the ringer switch).
    std::optional<KeyboardUsage> keyboardUsage(uint32_t button) const;
    void setKeyboardUsage(uint32_t button, std::optional<KeyboardUsage> usage);
    // The keyboard event of a down (YES) or up of a key.
    static std::shared_ptr<const HIDEvent> keyboardEvent(KeyboardUsage usage, bool down);

    // Sends an event of a button of this watch to the listeners, on the calling thread. Returns whether a
    // listener consumed it; an event of a button the watch lacks goes nowhere. Switch events move the switch.
    bool press(uint32_t button, uint32_t event);

    // Joins the watch's button chain through the channel (the shared instance does so with a server).
    void attachToSystem(std::shared_ptr<sys::SystemChannel> channel);

private:
    bool offer(uint64_t token, const HardwareButtonEvent& event);
    void reportKey(const HardwareButtonEvent& event);

    struct Entry {
        uint64_t token;
        int priority;
        Listener listener;
    };
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_buttons;
    std::optional<bool> m_switchOn;
    std::vector<Entry> m_listeners;
    std::vector<std::pair<uint64_t, KeyboardListener>> m_keyboardListeners;
    std::vector<std::pair<uint32_t, KeyboardUsage>> m_keyboardUsages;
    bool m_keyReporter = false;
    uint64_t m_nextToken = 1;
    std::shared_ptr<sys::SystemChannel> m_channel;
};

}
