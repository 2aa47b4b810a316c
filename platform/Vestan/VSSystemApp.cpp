/*
 * Brings an application up as a system app and feeds it button input. launchSystemApp does its
 * setup once (status bar, focus registrations, an HID handler and a button listener, then order-in
 * calls for the windows that exist by then) and goes on to the ordinary launch. Input takes two
 * roads that meet in _handlePhysicalButtonEvent: key downs and ups through _handleHIDEvent, the
 * other presses through the listener. m_started pairs the setup with stopSystemApp, which takes
 * both handlers out again.
 */
#include <Vestan/VSSystemApp.h>

#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Hardware/HardwareButtons.h>
#include <Services/RVSEventFocusManager.h>
#include <Services/RVSHIDEventRouterManager.h>
#include <UI/Application.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <Core/RunLoop.h>
#include <unistd.h>

namespace {
const core::Log& vestanLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.vestan");
    return log;
}
}

VSSystemApp::VSSystemApp(std::string bundleIdentifier) : ZUICApplication(std::move(bundleIdentifier)) {}

// Derived parts are already gone here, so the order-out hook called by stopSystemApp runs in its
// base version, not in a subclass override.
VSSystemApp::~VSSystemApp() { stopSystemApp(); }

bool VSSystemApp::launchSystemApp(const core::Dictionary& options)
{
    // A second call while started skips the setup, so handlers are not added twice, but it still
    // reaches launch below.
    if (!m_started) {
        m_started = true;
        _createStatusBarWithRequestedStyle(0, 1, false);
        if (shouldCheckInWithDunmor())
            RVSEventFocusManager::sharedInstance()->setForegroundApplicationOnMainDisplay(bundleIdentifier(), getpid());
        if (registerAsSystemApp())
            RVSEventFocusManager::sharedInstance()->setSystemAppControlsFocusOnMainDisplay(true);
        // The hooks are asked again for this message, so an override has to give the same answer
        // each time.
        vestanLog().debug("system app %@: status bar %s, checked in %s, registered %s", bundleIdentifier(),
                          m_statusBarCreated ? "yes" : "no", shouldCheckInWithDunmor() ? "yes" : "no",
                          registerAsSystemApp() ? "yes" : "no");

        // The app must already be owned by a shared_ptr here. The handlers hold it weakly, so they
        // neither keep it alive nor call it once it is gone.
        std::weak_ptr<VSSystemApp> weak = std::static_pointer_cast<VSSystemApp>(shared_from_this());
        RVSHIDEventRouterManager::sharedInstance()->setEventHandler([weak](const std::shared_ptr<const hw::HIDEvent>& e) {
            if (auto self = weak.lock(); self && self->applicationState() != State::Terminated)
                self->_handleHIDEvent(e);
        });
        m_buttonToken = hw::HardwareButtons::shared()->addListener(
            kPhysicalButtonPriority, [weak](const hw::HardwareButtonEvent& e) {
                // Downs and ups arrive as key events through the event routers.
                if (e.event == hw::kButtonEventDown || e.event == hw::kButtonEventUp)
                    return false;
                auto self = weak.lock();
                if (!self || self->applicationState() == State::Terminated)
                    return false;
                // Stays true unless the hook takes the press.
                bool passOn = true;
                VSPhysicalButtonEvent event(e.button, e.event);
                // The listener has to return the hook's answer, so another thread waits for the
                // main thread; that wait also keeps the captured references valid.
                if (core::isMainThread())
                    passOn = self->_handlePhysicalButtonEvent(event);
                else
                    core::DispatchQueue::main()->sync([&] { passOn = self->_handlePhysicalButtonEvent(event); });
                // The two answers run opposite ways: the hook says true to pass the press on, the
                // listener says true when it was taken.
                return !passOn;
            });
        for (const auto& window : ui::Application::shared()->windows())
            applicationWillOrderInContext(0, window->windowLevel(), ui::Screen::mainScreen());
    }
    return launch(options);
}

void VSSystemApp::stopSystemApp()
{
    // Makes a repeated stop harmless, such as an explicit one followed by the destructor's.
    if (!m_started)
        return;
    m_started = false;
    hw::HardwareButtons::shared()->removeListener(m_buttonToken);
    m_buttonToken = 0;
    RVSHIDEventRouterManager::sharedInstance()->setEventHandler({});
    applicationDidOrderOutContext(0, ui::Screen::mainScreen());
}

// The base uses only the hidden flag. The status bar counts as created even when it is hidden.
void VSSystemApp::_createStatusBarWithRequestedStyle(int64_t style, int64_t orientation, bool hidden)
{
    (void)style, (void)orientation;
    m_statusBarCreated = true;
    ui::Application::shared()->setStatusBarHidden(hidden);
}

void VSSystemApp::applicationWillOrderInContext(uint32_t contextID, double windowLevel,
                                                const std::shared_ptr<ui::Screen>& screen)
{
    (void)contextID, (void)windowLevel, (void)screen;
}

void VSSystemApp::applicationDidOrderOutContext(uint32_t contextID, const std::shared_ptr<ui::Screen>& screen)
{
    (void)contextID, (void)screen;
}

void VSSystemApp::_handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event)
{
    if (!event || event->type() != hw::kHIDEventTypeKeyboard)
        return;
    auto buttons = hw::HardwareButtons::shared();
    hw::KeyboardUsage key{static_cast<uint32_t>(event->integerValue(hw::kHIDKeyboardUsagePageField)),
                          static_cast<uint32_t>(event->integerValue(hw::kHIDKeyboardUsageField))};
    // The first button whose usage page and usage both equal the key's wins, and the search ends
    // there whether or not the press goes on.
    for (uint32_t button : buttons->buttons()) {
        if (buttons->keyboardUsage(button) != key)
            continue;
        uint32_t kind = event->integerValue(hw::kHIDKeyboardDownField) ? hw::kButtonEventDown : hw::kButtonEventUp;
        if (_handlePhysicalButtonEvent(VSPhysicalButtonEvent(button, kind, event)))
            handleButton(button, kind);
        return;
    }
    // Reached only by keyboard events that match no button; other types have returned above
    // without a message.
    vestanLog().debug("system app %@: HID event of type %u dropped", bundleIdentifier(), event->type());
}

bool VSSystemApp::_handlePhysicalButtonEvent(const VSPhysicalButtonEvent& event)
{
    (void)event;
    return true;
}
