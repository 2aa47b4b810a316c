// platform/Merrow/MUISAlertViewController.h
#pragma once
#include <Merrow/MUISAlertBackground.h>
#include <Merrow/MUISAlertPlatterBackground.h>
#include <UI/ViewController.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Posted on the default notification center (object: the alert view controller, no user info) when an
// alert's background changed; the background views inside that alert apply it again.
inline constexpr const char* MUISAlertViewControllerBackgroundDidChangeNotification =
    "MUISAlertViewControllerBackgroundDidChangeNotification";
// Seconds after the backlight went off at which the shell may dismiss an alert by itself.
inline constexpr double MUISAlertAutoDismissAfterBacklightOffTimeout = 30.0;

// The base of a full-screen alert that the shell's alert host presents and dismisses. The host asks it the
// policy questions below (all overridable); the alert keeps what the host needs to know of its display:
//
//   created:      viewHasDisappeared YES, hasBeenDisplayed NO
//   appeared:     hasBeenDisplayed YES, viewHasDisappeared NO
//   backlight:    willBeDismissedByBacklight makes a shown alert transparent (hiddenByBacklightTimeout)
//   disappeared:  viewHasDisappeared YES; an alpha the backlight took is given back
//   setActivated(NO): hasBeenDisplayed NO again (a re-activated alert counts as not yet displayed)
//
// Its background (MUISAlertBackground) announces each change with
// MUISAlertViewControllerBackgroundDidChangeNotification. Main thread only.
class MUISAlertViewController : public ui::ViewController, public MUISAlertPlatterBackgroundContainer {
public:
    static constexpr uint32_t kDefaultPriority = 200;
    // The private priorities of the shell's own alerts (the same numbers, another range to the host).
    struct PrivatePriority {
        uint32_t value;
    };

    MUISAlertViewController();                                       // init
    explicit MUISAlertViewController(std::string serviceName);       // initWithServiceName:
    explicit MUISAlertViewController(uint32_t priority);             // initWithPriority:
    MUISAlertViewController(uint32_t priority, std::optional<std::string> serviceName);   // designated
    explicit MUISAlertViewController(PrivatePriority priority, std::optional<std::string> serviceName = std::nullopt);
    ~MUISAlertViewController() override;

    // The class name the description shows; subclasses answer their own.
    virtual std::string className() const { return "MUISAlertViewController"; }
    std::string description() const override;

    virtual void activate() {}
    virtual void deactivate() {}
    bool isActivated() const { return m_activated; }
    virtual void setActivated(bool activated);
    bool isSuppressed() const { return m_suppressed; }
    virtual void setSuppressed(bool suppressed);
    virtual void suppressionStateDidChange() {}
    uint32_t priority() const { return m_priority; }
    void setPriority(uint32_t priority) { m_priority = priority; }
    const std::optional<std::string>& alertServiceName() const { return m_alertServiceName; }
    void setAlertServiceName(std::optional<std::string> name) { m_alertServiceName = std::move(name); }
    bool consumeAllTouches() const { return m_consumeAllTouches; }
    void setConsumeAllTouches(bool on) { m_consumeAllTouches = on; }
    bool stopButtonHandler() const { return m_stopButtonHandler; }
    void setStopButtonHandler(bool on) { m_stopButtonHandler = on; }
    bool hasBeenDisplayed() const { return m_hasBeenDisplayed; }
    bool hasBeenDisplayedWhileBacklightOn() const { return m_hasBeenDisplayedWhileBacklightOn; }
    void setHasBeenDisplayedWhileBacklightOn(bool on) { m_hasBeenDisplayedWhileBacklightOn = on; }
    const std::shared_ptr<MUISAlertBackground>& background() const { return m_background; }
    bool viewHasDisappeared() const { return m_viewHasDisappeared; }
    bool hiddenByBacklightTimeout() const { return m_hiddenByBacklightTimeout; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;

    // Policy answers for the alert host.
    virtual int64_t allowedAudioFeedbackByOtherAlerts() const { return 0x11; }
    virtual bool isPlayingContinuousAudioFeedback() const { return false; }
    virtual bool optsOutOfOverlayOverride() const { return false; }
    virtual std::shared_ptr<core::Object> animationControllerForPresentation() const { return {}; }
    virtual std::shared_ptr<core::Object> animationControllerForDismissal() const { return {}; }
    virtual bool shouldAnimatedDismissalRunSimultaneouslyWithAppLaunch() const { return false; }
    // Writes YES to *stopButtonHandler for button 2 (else NO) when given; answers allowsCrownButtonDismissal.
    virtual bool allowsButtonDismissal(int64_t button, int64_t eventType, bool* stopButtonHandler);
    bool allowsButtonDismissal(int64_t button, int64_t eventType);   // the out-flag is stopButtonHandler
    virtual bool allowsCrownButtonDismissal() const { return true; }
    virtual void willBeDismissedByButtonPress(int64_t button) { (void)button; }
    virtual bool allowAutoDismissAfterBacklightOff() const { return true; }
    virtual bool allowAutoDismissByCoverGesture() const { return allowAutoDismissAfterBacklightOff(); }
    virtual void willBeDismissedByBacklight();
    virtual std::shared_ptr<core::Object> alertSuppressionContexts() const { return {}; }
    virtual bool occludesBackgroundDuringPresentation() const { return true; }

    // Posts MUISAlertViewControllerBackgroundDidChangeNotification (the background's change handler calls it).
    virtual void backgroundDidChange();
    // The first direct subview of the loaded view that is a platter background source; empty otherwise.
    std::shared_ptr<ui::View> backgroundSourceForAlertPlatterView(const std::shared_ptr<ui::View>& platterView) override;

private:
    bool m_hasBeenDisplayed = false;
    bool m_hasBeenDisplayedWhileBacklightOn = false;
    bool m_hiddenByBacklightTimeout = false;
    bool m_viewHasDisappeared = true;
    bool m_activated = false;
    bool m_suppressed = false;
    bool m_consumeAllTouches = true;
    bool m_stopButtonHandler = false;
    uint32_t m_priority;
    std::optional<std::string> m_alertServiceName;
    std::shared_ptr<MUISAlertBackground> m_background;
    // The background's change handler reaches the controller through this cell, emptied when the controller
    // goes: the handler holds the controller weakly from the constructor on.
    std::shared_ptr<MUISAlertViewController*> m_self;
};
