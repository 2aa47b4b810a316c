// Diagnostics/CWAppDelegate.h
#pragma once
#include <Merrow/MRLSBacklightAssertion.h>
#include <Merrow/MRLSButtonListener.h>
#include <Merrow/MRLSModalAppAlertSuppressionAssertion.h>
#include <Services/DunmorProcessAssertion.h>
#include <UI/Responder.h>
#include <UI/Window.h>
#include <Zestor/ZUICApplication.h>
#include <Zestor/ZUICApplicationDelegate.h>
#include <cstdint>
#include <memory>
#include <vector>

class CWViewController;
class ZUICUserNotificationAlertPresenter;

// Checkwell's application delegate: at launch it makes the window, takes over the hardware buttons,
// suppresses system alerts but the shell's shutdown alert and its own, asks to be shown on wake, keeps the
// screen lit and takes its two process assertions, then shows the main screen. At termination it gives them
// back in order: the throttling assertion, the suspension assertion, the alert suppression, the button
// handlers, the backlight assertion (each step is logged at debug level as it happens).
class CWAppDelegate : public ui::Responder, public ZUICApplicationDelegate {
public:
    static constexpr const char* kBundleIdentifier = "com.tamber.Checkwell";
    static constexpr const char* kBacklightReason = "Sarnet Diagnostics: UI Update";
    static constexpr double kBacklightTimeout = 8;
    static constexpr uint32_t kCloseSheetEvent = 4;

    static std::shared_ptr<CWAppDelegate> create() { return std::make_shared<CWAppDelegate>(); }

    bool applicationDidFinishLaunchingWithOptions(ZUICApplication& application, const core::Dictionary& options) override;
    void applicationDidBecomeActive(ZUICApplication& application) override;
    void applicationDidEnterBackground(ZUICApplication& application) override;
    void applicationWillTerminate(ZUICApplication& application) override;

    void exitApplication();
    void handleCloseApplicationEvent();
    void disablePreventCPUThrottleDownAssertion();
    void enablePreventCPUThrottleDownAssertion();
    void disablePreventTaskSuspendAssertion();
    void enablePreventTaskSuspendAssertion();
    void enableNotifications();
    void disableNotifications();
    void enableAllButtons();
    void disableAllButtons();
    void renewBacklightAssertion();
    void disableBacklightAssertion();
    void setForegroundOnWake();
    // What a button handler does with an event: event 4 opens the close sheet once the main screen is loaded.
    // Every event is answered NO.
    bool handleButtonEvent(uint32_t type, uint32_t event);

    const std::shared_ptr<ui::Window>& window() const { return m_window; }
    const std::shared_ptr<MRLSBacklightAssertion>& backlightAssertion() const { return m_backlightAssertion; }
    const std::shared_ptr<RVSProcessAssertion>& processAssertion() const { return m_processAssertion; }
    const std::shared_ptr<RVSProcessAssertion>& unboundedSuspendAssertion() const { return m_unboundedSuspendAssertion; }
    const std::shared_ptr<MRLSModalAppAlertSuppressionAssertion>& alertSuppression() const { return m_alertSuppression; }
    const std::shared_ptr<MRLSButtonListener>& buttonListener() const { return m_buttonListener; }
    const std::vector<uint32_t>& buttonTypes() const { return m_buttonTypes; }
    const std::vector<uint32_t>& buttonEvents() const { return m_buttonEvents; }
    const std::shared_ptr<CWViewController>& mainViewController() const { return m_mainViewController; }
    bool shouldTerminateProcess() const { return m_shouldTerminateProcess; }

private:
    std::shared_ptr<ui::Window> m_window;
    std::shared_ptr<ZUICUserNotificationAlertPresenter> m_alertPresenter;
    std::shared_ptr<MRLSBacklightAssertion> m_backlightAssertion;
    std::shared_ptr<RVSProcessAssertion> m_processAssertion;
    std::shared_ptr<RVSProcessAssertion> m_unboundedSuspendAssertion;
    std::shared_ptr<MRLSModalAppAlertSuppressionAssertion> m_alertSuppression;
    std::shared_ptr<MRLSButtonListener> m_buttonListener;
    const std::vector<uint32_t> m_buttonTypes{2, 1, 3};
    const std::vector<uint32_t> m_buttonEvents{0, 1, 6, 2, 3, 4, 5};
    std::shared_ptr<CWViewController> m_mainViewController;
    bool m_shouldTerminateProcess = false;
};
