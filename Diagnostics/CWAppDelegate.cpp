// Diagnostics/CWAppDelegate.cpp
#include <Core/Uuid.h>
#include <Diagnostics/CWAppDelegate.h>
#include <Diagnostics/CWViewController.h>
#include <Diagnostics/Shared/Engine/DALog.h>
#include <Diagnostics/Shared/Components/DASystemComponent.h>
#include <Merrow/MRLSDeviceOrientation.h>
#include <Merrow/MRLSViewOnWakeService.h>
#include <Zestor/ZUICNavigationController.h>
#include <Zestor/ZUICUserNotificationAlertPresenter.h>

namespace {

// Ties the app's hold on the watch to the application callbacks: launch takes each resource and
// shows the main screen, and termination gives the resources back. An exit passes through several
// callbacks: exitApplication() sets m_shouldTerminateProcess and suspends the app, the background
// callback sees the flag and ends the process, and applicationWillTerminate() does the releasing.
// The backlight assertion is the one resource that can lapse while the app runs, so it is renewed
// or remade on demand. Button handlers and the timeout callback reach the delegate through weak
// pointers.
void logStep(const char* step)
{
    DALogHandle(1).debug("%s", step);
}

}

bool CWAppDelegate::applicationDidFinishLaunchingWithOptions(ZUICApplication&, const core::Dictionary&)
{
    // The profile's system component reports how the wearer wears the watch, as the shell knows it.
    DASystemComponent::setDeviceInvertedSource([] {
        auto orientation = MRLSDeviceOrientation::sharedDeviceOrientation();
        // With no shared orientation the watch counts as upright. The lambda captures nothing, so
        // it does not depend on the delegate's lifetime.
        return orientation && orientation->isInverted();
    });
    m_window = ui::Window::createOnMainScreen();
    m_window->setTintColor(ui::Color(252 / 255.0, 61 / 255.0, 57 / 255.0, 1));
    m_window->setBackgroundColor(ui::Color::blackColor());
    // Needs the delegate to be owned by a shared_ptr already, as create() arranges, because
    // shared_from_this() is called inside. m_mainViewController is still null here, which
    // handleButtonEvent() allows for.
    disableAllButtons();
    disableNotifications();
    setForegroundOnWake();
    renewBacklightAssertion();
    enablePreventCPUThrottleDownAssertion();
    enablePreventTaskSuspendAssertion();
    m_mainViewController = CWViewController::create(std::static_pointer_cast<CWAppDelegate>(shared_from_this()));
    m_window->setRootViewController(ZUICNavigationController::initWithRootViewController(m_mainViewController));
    m_window->makeKeyAndVisible();
    // The app's alerts (the skip alert) show on its screen, above the test's, and take the wearer's answer.
    m_alertPresenter = ZUICUserNotificationAlertPresenter::install();
    return true;
}

void CWAppDelegate::applicationDidBecomeActive(ZUICApplication&)
{
    DALogHandle(1).log("## Did become active");
    renewBacklightAssertion();
}

void CWAppDelegate::applicationDidEnterBackground(ZUICApplication& application)
{
    DALogHandle(1).log("## Going into the background");
    // An ordinary move to the background leaves the flag false, and the process lives on.
    if (m_shouldTerminateProcess)
        application.terminateWithSuccess();
}

void CWAppDelegate::applicationWillTerminate(ZUICApplication&)
{
    DALogHandle(1).log("## Terminating process");
    disablePreventCPUThrottleDownAssertion();
    disablePreventTaskSuspendAssertion();
    enableNotifications();
    enableAllButtons();
    disableBacklightAssertion();
}

void CWAppDelegate::exitApplication()
{
    // Must be set before suspend(), since applicationDidEnterBackground() reads it to tell an exit
    // from an ordinary suspension.
    m_shouldTerminateProcess = true;
    if (auto application = ZUICApplication::sharedApplication())
        application->suspend();
}

void CWAppDelegate::handleCloseApplicationEvent()
{
    exitApplication();
}

void CWAppDelegate::disablePreventCPUThrottleDownAssertion()
{
    logStep("Releasing the assertion against processor throttling");
    if (m_processAssertion)
        m_processAssertion->invalidate();
    // With the pointer cleared, a second call finds nothing to invalidate, so an early release and
    // the one at termination can both run.
    m_processAssertion.reset();
}

void CWAppDelegate::enablePreventCPUThrottleDownAssertion()
{
    m_processAssertion = RVSProcessAssertion::create(kBundleIdentifier, 0x2A, 4, kBundleIdentifier);
}

void CWAppDelegate::disablePreventTaskSuspendAssertion()
{
    logStep("Releasing the assertion against suspension");
    if (m_unboundedSuspendAssertion)
        m_unboundedSuspendAssertion->invalidate();
    m_unboundedSuspendAssertion.reset();
}

void CWAppDelegate::enablePreventTaskSuspendAssertion()
{
    m_unboundedSuspendAssertion = RVSProcessAssertion::create(kBundleIdentifier, 1, 10004, kBundleIdentifier);
}

void CWAppDelegate::enableNotifications()
{
    logStep("Ending the alert suppression");
    // The pointer is kept, so alertSuppression() still returns the invalidated object afterwards,
    // unlike the accessors of the process assertions.
    if (m_alertSuppression)
        m_alertSuppression->invalidate();
}

void CWAppDelegate::disableNotifications()
{
    m_alertSuppression = MRLSModalAppAlertSuppressionAssertion::initWithAllowedServices(
        {"com.tamber.merrow.shutdown", kBundleIdentifier});
}

void CWAppDelegate::enableAllButtons()
{
    logStep("Removing the button handlers");
    if (!m_buttonListener)
        return;
    // Walks the same two lists as disableAllButtons(), so each pair registered there is removed
    // here.
    for (auto type : m_buttonTypes)
        for (auto event : m_buttonEvents)
            m_buttonListener->removeHandler(type, event);
}

void CWAppDelegate::disableAllButtons()
{
    m_buttonListener = MRLSButtonListener::create();
    // The delegate owns the listener and the listener holds the handlers, so a strong pointer in
    // them would keep the delegate alive in a cycle.
    std::weak_ptr<CWAppDelegate> weak = std::static_pointer_cast<CWAppDelegate>(shared_from_this());
    for (auto type : m_buttonTypes) {
        for (auto event : m_buttonEvents) {
            m_buttonListener->setHandler(type, event, [weak](uint32_t t, uint32_t e) {
                auto self = weak.lock();
                return self ? self->handleButtonEvent(t, e) : false;
            });
        }
    }
}

bool CWAppDelegate::handleButtonEvent(uint32_t, uint32_t event)
{
    // The type is ignored, so event 4 counts from whichever button it comes. The null test covers
    // events that arrive before launch has made the main screen.
    if (event == kCloseSheetEvent && m_mainViewController && m_mainViewController->isViewLoaded())
        m_mainViewController->presentCloseView();
    return false;
}

void CWAppDelegate::renewBacklightAssertion()
{
    // A successful renewal keeps the same object. Having none yet, or one that refuses to renew,
    // falls through to making a new one.
    if (m_backlightAssertion && m_backlightAssertion->renew())
        return;
    std::weak_ptr<CWAppDelegate> weak = std::static_pointer_cast<CWAppDelegate>(shared_from_this());
    m_backlightAssertion = MRLSBacklightAssertion::initWithReason(
        kBacklightReason, kMRLSMainDisplayBacklight, true, false, kBacklightTimeout, [weak] {
            // Timed out: the next renewal makes a new one.
            if (auto self = weak.lock())
                self->m_backlightAssertion.reset();
        });
}

void CWAppDelegate::disableBacklightAssertion()
{
    logStep("Dropping the backlight assertion");
    if (m_backlightAssertion)
        m_backlightAssertion->invalidate();
    m_backlightAssertion.reset();
}

void CWAppDelegate::setForegroundOnWake()
{
    // Each call makes a fresh identifier for the request.
    MRLSViewOnWakeService::sharedInstance()->setViewOnWake(kBundleIdentifier, core::Uuid::generate(), true);
}
