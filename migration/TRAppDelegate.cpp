/*
 * Builds the app's screen at launch and passes later requests for the interface on to the root
 * view controller. Orientation and key routing are set up before the window appears.
 */
#include <migration/TRAppDelegate.h>

#include <UI/Screen.h>
#include <migration/MRLAlertSheetViewController.h>
#include <migration/QBAHIDEventController.h>
#include <migration/TRSecureWindow.h>

bool TRAppDelegate::applicationDidFinishLaunchingWithOptions(ZUICApplication& application, const core::Dictionary& options)
{
    (void)application, (void)options;
    m_orientationController = std::make_shared<QBAOrientationController>();
    QBAHIDEventController::sharedController()->startReceivingEvents(false);
    m_window = std::make_shared<TRSecureWindow>(ui::Screen::mainScreen()->bounds());
    m_window->setWindowLevel(ui::Window::kLevelAlert);
    m_window->setBackgroundColor(ui::Color::blackColor());
    m_window->makeKeyAndVisible();
    // The cast pointer comes from shared_from_this, so the delegate must already be owned by a
    // shared_ptr, as create() ensures.
    m_rootViewController = std::make_shared<TRRootViewController>(
        std::static_pointer_cast<TRAppDelegate>(shared_from_this()));
    m_window->setRootViewController(m_rootViewController);
    return true;
}

void TRAppDelegate::showUI()
{
    // Does nothing before launch has made the root controller.
    if (m_rootViewController)
        m_rootViewController->show();
}
