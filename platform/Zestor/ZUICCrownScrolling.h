// platform/Zestor/ZUICCrownScrolling.h
#pragma once
#include <Hardware/HIDEventSystemClient.h>
#include <UI/ScrollView.h>
#include <memory>

namespace core {
class Timer;
}

// Turns of the digital crown scroll the screen: each scroll event of the crown's HID service (usage page
// 0xFF0B, usage 0x01, event type 6, Y = the steps turned) moves the key window's first responder, when that is a
// scroll view with crown scrolling on, by kPointsPerStep points a step along its crown axis (positive toward the
// end of the content). Once no step has come for kStopDelay seconds the scroll view hears that the crown
// stopped and comes to rest (on a whole page when it pages). Events are handed to the main queue; everything
// else happens there.
class ZUICCrownScrolling {
public:
    static constexpr double kPointsPerStep = 2.0;
    static constexpr double kStopDelay = 0.25;

    // Starts it in this process (once; scroll views that turn crown scrolling on ask for it).
    static void ensureInstalled();
    // Test seam: the next ensureInstalled starts again with the HID event service then shared.
    static void resetForTesting();

    // One crown event's steps, on the main thread.
    void scrollBySteps(double steps);

private:
    void crownStopped();

    std::shared_ptr<hw::HIDEventSystemClient> m_client;
    std::shared_ptr<core::Timer> m_stopTimer;
    std::weak_ptr<ui::ScrollView> m_scrolling;
};
