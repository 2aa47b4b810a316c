// sim/shellhost/ShellAppDelegate.h
#pragma once
#include <Core/Timer.h>
#include <UI/TouchInjector.h>
#include <UI/Window.h>
#include <Zestor/ZUICApplicationDelegate.h>
#include <memory>
#include <optional>
#include <System/SystemNotificationCenter.h>
#include <Zestor/ZUICUserNotificationAlertPresenter.h>
#include <sim/shellhost/AlertHost.h>
#include <sim/shellhost/BundleLoader.h>
#include <sim/shellhost/GlanceHost.h>
#include <sim/shellhost/ShellRecorder.h>
#include <sim/shellhost/ShellWearer.h>
#include <sim/shellhost/WatchFaceViewController.h>
#include <string>
#include <vector>

// The shell process: the watch face in its window, the bundles of the bundles folder loaded into this process
// (they share its notification center), the glance host for the glance bundle, and a record of what happened
// written when the shell ends.
class ShellAppDelegate : public ZUICApplicationDelegate {
public:
    struct Options {
        std::string bundlesFolder;
        std::optional<std::string> recordFile;   // host path
        bool showGlanceAtLaunch = false;
        bool pressBatteryAtLaunch = false;   // the glance's battery button (the one titled with the charge)
        std::optional<std::string> wearerScript;   // played once launched; the shell ends after it
    };
    static constexpr int kCrownListenerPriority = 40;   // below the app's routing to its screens
    static constexpr double kDisplayInterval = 1.0 / 30;   // how often the screen is laid out
    static constexpr double kBatteryPressDelay = 0.5;      // after launch, with the glance shown
    // The in-process notification the glance's battery button posts for the battery alert provider.
    static constexpr const char* kCellhubLaunchNotification = "KPRFCellhubLaunchNotification";

    explicit ShellAppDelegate(Options options) : m_options(std::move(options)) {}

    bool applicationDidFinishLaunchingWithOptions(ZUICApplication& application, const core::Dictionary& options) override;
    void applicationWillTerminate(ZUICApplication& application) override;

    const std::shared_ptr<GlanceHost>& glanceHost() const { return m_glanceHost; }
    const std::shared_ptr<AlertHost>& alertHost() const { return m_alertHost; }
    const std::vector<LoadedBundle>& bundles() const { return m_bundles; }
    const std::shared_ptr<ui::Window>& faceWindow() const { return m_window; }
    core::Dictionary record();

private:
    void seedRingerState();
    void startWearer(ZUICApplication& application);
    void hostAlertProviders();
    void pressBatteryButton();
    core::Dictionary batteryRecord() const;
    core::Array alertTexts() const;

    Options m_options;
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<WatchFaceViewController> m_face;
    std::vector<LoadedBundle> m_bundles;
    std::vector<std::string> m_bundleErrors;
    std::shared_ptr<GlanceHost> m_glanceHost;
    std::shared_ptr<AlertHost> m_alertHost;
    std::shared_ptr<ZUICUserNotificationAlertPresenter> m_systemAlerts;
    std::unique_ptr<ui::TouchInjector> m_batteryPress;
    std::string m_batteryLaunch = "none";   // "button" (pressed) or "posted" (the button was disabled)
    std::shared_ptr<sys::SystemNotificationCenter::Observer> m_backlightObserver;
    std::vector<core::Value> m_alertScreens;   // the alert's texts at each of its events
    std::shared_ptr<ShellRecorder> m_recorder;
    std::shared_ptr<ShellWearer> m_wearer;
    std::string m_wearerError;
    uint64_t m_crownToken = 0;
    std::shared_ptr<core::Timer> m_display;
};
