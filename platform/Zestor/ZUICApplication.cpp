/*
 * Moves an app through its life-cycle states, telling the delegate along the way, and passes
 * hardware-button presses to the screens on show. ZUICApplicationMain builds the app, launches it
 * and runs the main run loop until terminate sets the final state and stops the loop. Launching
 * registers the button listener and the wake observer, which hold the app weakly; terminating or
 * destroying the app removes them. Delegate calls may change the state themselves, so a transition
 * that has more to do checks it again afterwards.
 */
#include <Zestor/ZUICApplication.h>
#include <algorithm>
#include <functional>

#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Core/RunLoop.h>
#include <Core/Timer.h>
#include <Hardware/HardwareButtons.h>
#include <System/FrontWindow.h>
#include <System/SystemChannel.h>
#include <Merrow/MRLSViewOnWakeService.h>
#include <Services/Bundle.h>
#include <UI/Application.h>
#include <UI/NavigationController.h>
#include <UI/Screenshots.h>
#include <UI/Window.h>
#include <Zestor/ZUICDeviceVariant.h>
#include <Zestor/ZUICHardwareButtonHandling.h>
#include <mutex>
#include <vector>

namespace {
std::mutex s_sharedMutex;
// Weak, so being shared does not keep the app alive: ZUICApplicationMain or a test must hold it,
// and sharedApplication answers empty once it is gone.
std::weak_ptr<ZUICApplication> s_shared;
const core::Log& appLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.zestor");
    return log;
}
}

const char* ZUICApplication::stateName(State state)
{
    switch (state) {
    case State::NotRunning: return "not running";
    case State::Inactive: return "inactive";
    case State::Active: return "active";
    case State::Background: return "background";
    case State::Terminated: return "terminated";
    }
    return "unknown";
}

std::shared_ptr<ZUICApplication> ZUICApplication::sharedApplication()
{
    std::lock_guard lock(s_sharedMutex);
    return s_shared.lock();
}

void ZUICApplication::setSharedApplication(std::shared_ptr<ZUICApplication> application)
{
    std::lock_guard lock(s_sharedMutex);
    s_shared = application;
}

ZUICApplication::ZUICApplication(std::string bundleIdentifier) : m_bundleIdentifier(std::move(bundleIdentifier)) {}

ZUICApplication::~ZUICApplication() { stopServices(); }

void ZUICApplication::enter(State state)
{
    appLog().debug("application %@: %@ -> %@", m_bundleIdentifier, stateName(m_state), stateName(state));
    m_state = state;
}

// Works once per app object, which must already be held by a shared_ptr because startServices
// takes a weak reference to it. A delegate that answers false still sees the app become active;
// the caller acts on the answer, as ZUICApplicationMain does by terminating.
bool ZUICApplication::launch(const core::Dictionary& options)
{
    if (m_state != State::NotRunning)
        return false;
    enter(State::Inactive);
    startServices();
    bool launched = !m_delegate || m_delegate->applicationDidFinishLaunchingWithOptions(*this, options);
    if (m_state != State::Inactive)   // the delegate terminated or suspended during launch
        return launched;
    enter(State::Active);
    if (m_delegate)
        m_delegate->applicationDidBecomeActive(*this);
    return launched;
}

void ZUICApplication::suspend()
{
    if (m_state != State::Active && m_state != State::Inactive)
        return;
    // An app suspended during launch is still Inactive and goes straight to the background without
    // being told it resigns.
    if (m_state == State::Active) {
        if (m_delegate)
            m_delegate->applicationWillResignActive(*this);
        // The delegate may have terminated the app in that call; going on would overwrite the
        // Terminated state.
        if (m_state != State::Active)
            return;
        enter(State::Inactive);
    }
    enter(State::Background);
    if (m_delegate)
        m_delegate->applicationDidEnterBackground(*this);
}

void ZUICApplication::resume()
{
    if (m_state != State::Background)
        return;
    if (m_delegate)
        m_delegate->applicationWillEnterForeground(*this);
    if (m_state != State::Background)
        return;
    enter(State::Inactive);
    enter(State::Active);
    if (m_delegate)
        m_delegate->applicationDidBecomeActive(*this);
}

// The delegate is told while the old state still holds. A call after termination is ignored, so
// the first exit status stands.
void ZUICApplication::terminate(int status)
{
    if (m_state == State::Terminated)
        return;
    if (m_delegate)
        m_delegate->applicationWillTerminate(*this);
    // Set before the loop is stopped, because run goes round again until it sees this state.
    enter(State::Terminated);
    m_exitStatus = status;
    stopServices();
    core::RunLoop::main()->stop();   // a run in progress returns; without one this does nothing
}

void ZUICApplication::startServices()
{
    std::weak_ptr<ZUICApplication> weak = std::static_pointer_cast<ZUICApplication>(shared_from_this());
    auto buttons = hw::HardwareButtons::shared();
    m_buttonToken = buttons->addListener(kButtonRoutingPriority, [weak](const hw::HardwareButtonEvent& event) {
        // Presses arrive on the thread that delivers them; the screens answer on the main thread.
        auto self = weak.lock();
        if (!self)
            return false;
        if (core::isMainThread())
            return self->handleButton(event.button, event.event);
        // The listener has to answer whether the press was taken, so the delivering thread waits
        // for the main thread; that wait also keeps this local valid while the block writes to it.
        bool taken = false;
        core::DispatchQueue::main()->sync([&] { taken = self->handleButton(event.button, event.event); });
        return taken;
    });
    // Delivered through the main queue, so resume runs on the main thread. A wake for another
    // bundle is ignored, and resume does nothing unless the app is in the background.
    m_wakeObserver = core::NotificationCenter::defaultCenter()->addObserver(
        MRLSScreenDidWakeNotification, {}, core::DispatchQueue::main(), [weak](const core::Notification& n) {
            auto self = weak.lock();
            auto bundle = n.userInfo.get("bundleIdentifier");
            if (self && bundle && bundle->stringValue() == self->m_bundleIdentifier)
                self->resume();
        });
}

// Each registration is cleared once removed, so a repeated call does nothing more, as when a
// terminated app is destroyed.
void ZUICApplication::stopServices()
{
    if (m_buttonToken) {
        hw::HardwareButtons::shared()->removeListener(m_buttonToken);
        m_buttonToken = 0;
    }
    if (m_wakeObserver) {
        core::NotificationCenter::defaultCenter()->removeObserver(m_wakeObserver);
        m_wakeObserver.reset();
    }
    if (m_screenshotTimer) {
        m_screenshotTimer->invalidate();
        m_screenshotTimer.reset();
    }
}

// Builds the chain of screens from back to front, then offers the press from the front backwards
// until one takes it. With a stack whose top screen presents another, the chain is stack, top,
// presented, and the offers go to presented, top, stack. False lets the press go on to listeners
// of lower priority.
bool ZUICApplication::handleButton(uint32_t button, uint32_t eventType)
{
    if (m_state != State::Active)
        return false;
    // With the watch's processes sharing one button chain, only the app in front takes what nobody else did.
    if (sys::SystemChannel::shared()->isRemote() && !sys::FrontWindow::shared()->isFront())
        return false;
    auto window = ui::Application::shared()->keyWindow();
    if (!window || !window->rootViewController())
        return false;
    // The screens from the window's root to the one in front: presented screens and the tops of stacks.
    std::vector<std::shared_ptr<ui::ViewController>> chain;
    auto controller = window->rootViewController();
    // The limit ends the walk even if screens refer to each other in a circle. A presented screen
    // is followed before the top of a stack.
    while (controller && chain.size() < 64) {
        chain.push_back(controller);
        if (auto presented = controller->presentedViewController()) {
            controller = presented;
            continue;
        }
        if (auto nav = std::dynamic_pointer_cast<ui::NavigationController>(controller)) {
            auto top = nav->topViewController();
            if (top && top != controller) {
                controller = top;
                continue;
            }
        }
        break;
    }
    // Each screen's own children (a container's content) are asked before the screen itself, the last
    // added first; the tops of stacks are in the chain already.
    std::function<bool(const std::shared_ptr<ui::ViewController>&, int)> offer =
        [&](const std::shared_ptr<ui::ViewController>& screen, int depth) {
            // Children are searched up to eight levels below a chain screen. Those in the chain
            // are skipped, as they get their own turn and would otherwise be asked twice.
            const auto& children = screen->childViewControllers();
            // A stack's children under its top are covered: only the top (in the chain) is asked.
            if (depth < 8 && !std::dynamic_pointer_cast<ui::NavigationController>(screen))
                for (auto child = children.rbegin(); child != children.rend(); ++child)
                    if (std::find(chain.begin(), chain.end(), *child) == chain.end() && offer(*child, depth + 1))
                        return true;
            auto handler = std::dynamic_pointer_cast<ZUICHardwareButtonHandling>(screen);
            return handler && handler->handleButton(button, eventType);
        };
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (offer(*it, 0))
            return true;
    return false;
}

int ZUICApplication::run()
{
    if (m_state == State::Terminated)
        return m_exitStatus.value_or(0);
    // Pictures of the screen (when asked for) are taken when the main run loop goes idle.
    ui::Screenshots::shared().attachToMainRunLoop();
    // The null check keeps a second run from starting another timer; stopServices ends it.
    if ((ui::Screenshots::shared().isEnabled() || sys::SystemChannel::shared()->isRemote()) && !m_screenshotTimer) {
        // Lay the windows out regularly so that each settled change of the screen is seen (by the pictures
        // and the simulated wearer).
        m_screenshotTimer = core::Timer::scheduled(0.1, true, [](core::Timer&) {
            for (auto& window : ui::Application::shared()->windows())
                window->layoutIfNeeded();
        });
    }
    while (m_state != State::Terminated)
        core::RunLoop::main()->run();
    return m_exitStatus.value_or(0);
}

int ZUICApplicationMain(int argc, char** argv, std::function<std::shared_ptr<ZUICApplication>()> makeApplication,
                        std::function<std::shared_ptr<ZUICApplicationDelegate>()> makeDelegate)
{
    (void)argc, (void)argv;
    zuic_configureMainScreen();
    std::shared_ptr<ZUICApplication> app = makeApplication ? makeApplication() : nullptr;
    if (!app) {
        auto bundle = services::Bundle::main();
        app = std::make_shared<ZUICApplication>(bundle ? bundle->identifier().value_or("") : "");
    }
    // Shared before the delegate is made and launched, so both steps can already find the app
    // through sharedApplication. The local variable keeps it alive until this function returns.
    ZUICApplication::setSharedApplication(app);
    if (makeDelegate)
        app->setDelegate(makeDelegate());
    // A refused launch still goes through terminate, so the delegate hears of the end and the
    // services are removed; run is not entered.
    if (!app->launch()) {
        appLog().error("application %@ did not finish launching", app->bundleIdentifier());
        app->terminate(1);
        return 1;
    }
    return app->run();
}
