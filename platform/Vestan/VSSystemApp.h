// platform/Vestan/VSSystemApp.h
#pragma once
#include <Hardware/HIDEvent.h>
#include <Vestan/VSPhysicalButtonEvent.h>
#include <Zestor/ZUICApplication.h>
#include <cstdint>
#include <memory>
#include <string>

namespace ui {
class Screen;
}

// A system app: an application the lifecycle server runs outside the shell's app switching. Before it
// launches (`launchSystemApp`) the server creates its status bar, checks it in with the event server and
// registers it as a system app, each as its hooks answer; while it runs, the HID events routed to the process
// come to `_handleHIDEvent` on the main thread, and the hardware-button presses that carry no key event (press,
// double, long) to `_handlePhysicalButtonEvent`. Subclasses override the hooks:
//
//   class MyApp : public VSSystemApp {
//       bool _isLobbor() const override { return true; }
//       void _handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& e) override { if (!mine(e)) VSSystemApp::_handleHIDEvent(e); }
//   };
class VSSystemApp : public ZUICApplication {
public:
    // Above the framework's own routing of presses to screens.
    static constexpr int kPhysicalButtonPriority = 60;

    explicit VSSystemApp(std::string bundleIdentifier = {});
    ~VSSystemApp() override;

    // Starts the system-app services, then launches (ZUICApplication::launch). Answers the launch answer.
    bool launchSystemApp(const core::Dictionary& options = {});
    void stopSystemApp();

    // Hooks
    virtual void _createStatusBarWithRequestedStyle(int64_t style, int64_t orientation, bool hidden);
    virtual bool _isLobbor() const { return false; }
    virtual bool shouldCheckInWithDunmor() const { return true; }
    virtual bool registerAsSystemApp() const { return true; }
    virtual void applicationWillOrderInContext(uint32_t contextID, double windowLevel, const std::shared_ptr<ui::Screen>& screen);
    virtual void applicationDidOrderOutContext(uint32_t contextID, const std::shared_ptr<ui::Screen>& screen);
    // Base: a key event of a hardware button becomes a physical button event; when that answers YES, the
    // press goes on to the app's screens. Other events are dropped.
    virtual void _handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event);
    // YES: the press goes on (to the screens, or further down the button chain); NO: the app took it.
    virtual bool _handlePhysicalButtonEvent(const VSPhysicalButtonEvent& event);

    bool statusBarCreated() const { return m_statusBarCreated; }

private:
    uint64_t m_buttonToken = 0;
    bool m_statusBarCreated = false;
    bool m_started = false;
};
