// migration/TRApplication.h
#pragma once
#include <Core/Timer.h>
#include <Vestan/VSSystemApp.h>
#include <memory>

// The migration screen's system app: no status bar, not checked in with the event server, not registered as
// a system app; it takes the keyboard keys of the lock and menu buttons. Holding the lock key for 10 seconds
// asks the delegate to show its UI:
//
//   lock down --> 10 s timer (a second down starts it again) --fires--> delegate showUI, timer cleared
//   lock up before it fires --> timer invalidated
class TRApplication : public VSSystemApp {
public:
    static constexpr double kLockButtonLongPressSeconds = 10.0;
    static constexpr const char* kBundleIdentifier = "com.tamber.Transito";

    explicit TRApplication(std::string bundleIdentifier = kBundleIdentifier) : VSSystemApp(std::move(bundleIdentifier)) {}

    void _createStatusBarWithRequestedStyle(int64_t style, int64_t orientation, bool hidden) override;
    bool _isLobbor() const override { return true; }
    bool shouldCheckInWithDunmor() const override { return false; }
    bool registerAsSystemApp() const override { return false; }
    void applicationWillOrderInContext(uint32_t contextID, double windowLevel, const std::shared_ptr<ui::Screen>& screen) override;
    void applicationDidOrderOutContext(uint32_t contextID, const std::shared_ptr<ui::Screen>& screen) override;

    // The keys of the lock and menu buttons: answers whether the event was one of them.
    bool _handleKeyboardHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event);
    void _handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event) override;
    bool _handlePhysicalButtonEvent(const VSPhysicalButtonEvent& event) override;

    void _lockButtonDown() { _startLockButtonTimer(); }
    void _lockButtonUp() { _cancelLockButtonTimer(); }
    void _lockButtonLongPress();
    void _menuButtonDown() {}
    void _menuButtonUp() {}
    void _startLockButtonTimer();
    void _cancelLockButtonTimer() { setLockButtonTimer(nullptr); }

    const std::shared_ptr<core::Timer>& lockButtonTimer() const { return m_lockButtonTimer; }
    void setLockButtonTimer(std::shared_ptr<core::Timer> timer);

private:
    std::shared_ptr<core::Timer> m_lockButtonTimer;
};
