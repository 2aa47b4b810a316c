/*
 * Checks the app's life cycle and where button presses end up, with a delegate that records its
 * calls and screens that record the presses offered to them. The fixture installs its own button
 * source and a low-priority listener that takes whatever reaches it, so a count of zero there
 * means that someone earlier took the press. The app registers with the shared buttons at launch,
 * so tests that press a button launch it first. The wake test runs on virtual time.
 */
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Hardware/HardwareButtons.h>
#include <Merrow/MRLSButtonListener.h>
#include <Merrow/MRLSViewOnWakeService.h>
#include <UI/Application.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <Zestor/ZUICApplication.h>
#include <Zestor/ZUICNavigationController.h>
#include <Zestor/ZUICViewController.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Records each call by a short name, in order, so a whole life cycle can be compared as one list.
struct Delegate : ZUICApplicationDelegate {
    std::vector<std::string> calls;
    bool launchAnswer = true;
    // When set, entering the background ends the app from inside that callback.
    bool exitRequested = false;
    // Runs inside the launch call, while the app is still inactive; empty by default.
    std::function<void(ZUICApplication&)> onLaunch;

    bool applicationDidFinishLaunchingWithOptions(ZUICApplication& app, const core::Dictionary&) override
    {
        calls.push_back("launch");
        if (onLaunch)
            onLaunch(app);
        return launchAnswer;
    }
    void applicationDidBecomeActive(ZUICApplication&) override { calls.push_back("active"); }
    void applicationWillResignActive(ZUICApplication&) override { calls.push_back("resign"); }
    void applicationDidEnterBackground(ZUICApplication& app) override
    {
        calls.push_back("background");
        if (exitRequested)
            app.terminateWithSuccess();
    }
    void applicationWillEnterForeground(ZUICApplication&) override { calls.push_back("foreground"); }
    void applicationWillTerminate(ZUICApplication&) override { calls.push_back("terminate"); }
};

// A screen that records the presses offered to it and takes those it is told to.
struct Screen : ZUICViewController {
    std::string name;
    // Not owned; the test's list must outlive the presses sent to this screen.
    std::vector<std::string>* log;
    bool takes;
    Screen(std::string n, std::vector<std::string>* l, bool t) : name(std::move(n)), log(l), takes(t) {}
    bool handleButton(uint32_t button, uint32_t event) override
    {
        // Noted as name:button/event, so button 2 with event 2 offered to top reads top:2/2.
        log->push_back(name + ":" + std::to_string(button) + "/" + std::to_string(event));
        return takes;
    }
};

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be shared before any launch, because the app adds its listener to the shared
        // buttons.
        buttons = hw::HardwareButtons::create({1, 2, 3});
        hw::HardwareButtons::setShared(buttons);
        // Priority 0 comes after the app's 50, so this counts the presses that no screen took.
        buttons->addListener(0, [this](const hw::HardwareButtonEvent&) {
            ++reachedSystem;
            return true;
        });
        app = std::make_shared<ZUICApplication>("com.tamber.Test");
        delegate = std::make_shared<Delegate>();
        app->setDelegate(delegate);
    }
    void TearDown() override
    {
        // The app goes first: its destructor removes its listener from the shared buttons, which
        // must still be there.
        app.reset();
        hw::HardwareButtons::setShared(nullptr);
        ui::Application::resetShared();
        MRLSViewOnWakeService::resetSharedForTesting();
    }

    std::shared_ptr<hw::HardwareButtons> buttons;
    std::shared_ptr<ZUICApplication> app;
    std::shared_ptr<Delegate> delegate;
    int reachedSystem = 0;
};

}

TEST_F(ApplicationTest, LifeCycleCallsComeInOrderAndEndAtTermination)
{
    EXPECT_TRUE(app->launch());
    EXPECT_EQ(app->applicationState(), ZUICApplication::State::Active);
    app->suspend();
    EXPECT_EQ(app->applicationState(), ZUICApplication::State::Background);
    app->resume();
    app->terminateWithSuccess();
    app->suspend();   // nothing after termination
    app->resume();
    const std::vector<std::string> expected = {"launch", "active",    "resign", "background",
                                               "foreground", "active", "terminate"};
    EXPECT_EQ(delegate->calls, expected);
    EXPECT_EQ(app->exitStatus(), 0);
    EXPECT_FALSE(app->launch()) << "launches once";
}

TEST_F(ApplicationTest, EnteringTheBackgroundWithoutAnExitRequestKeepsTheProcess)
{
    app->launch();
    app->suspend();
    EXPECT_EQ(app->applicationState(), ZUICApplication::State::Background);
    EXPECT_FALSE(app->exitStatus());
}

TEST_F(ApplicationTest, ApplicationMainRunsUntilTheAppSuspendsMarkedForExit)
{
    // The exit road of an app: mark for termination, suspend; the background callback terminates.
    delegate->onLaunch = [this](ZUICApplication& application) {
        // Hides the fixture's own pointer, which is already reset by the time this runs.
        auto* app = &application;
        // Queued for the running main loop, so the launch completes and the app is active before
        // it suspends. Suspending then calls the background callback, which terminates the app and
        // so ends the run.
        core::RunLoop::main()->performBlock([this, app] {
            delegate->exitRequested = true;
            app->suspend();
        });
    };
    auto made = app;
    app.reset();
    int status = ZUICApplicationMain(0, nullptr, [made] { return made; }, [this] { return delegate; });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ZUICApplication::sharedApplication(), made);
    EXPECT_EQ(delegate->calls.back(), "terminate");
    EXPECT_EQ(made->applicationState(), ZUICApplication::State::Terminated);
    ZUICApplication::setSharedApplication(nullptr);
}

TEST_F(ApplicationTest, RefusedLaunchEndsTheMainWithFailure)
{
    // The launch still activates the app, but the main then terminates it and answers 1 without
    // running the loop.
    delegate->launchAnswer = false;
    auto made = app;
    EXPECT_EQ(ZUICApplicationMain(0, nullptr, [made] { return made; }, [this] { return delegate; }), 1);
    EXPECT_EQ(made->applicationState(), ZUICApplication::State::Terminated);
    ZUICApplication::setSharedApplication(nullptr);
}

TEST_F(ApplicationTest, PressesGoToTheFrontScreenFirstThenTheOnesBehind)
{
    struct Case {
        const char* what;
        bool bottomTakes, topTakes, presentedTakes;
        std::vector<std::string> offered;
        bool reachesSystem;
    };
    // Each row lists the screens asked, in order. In the second, presented declines and top takes
    // the press, so the list ends there and the system count stays zero.
    const std::vector<Case> cases = {
        {"front takes it", false, false, true, {"presented:2/2"}, false},
        {"stack top takes it", false, true, false, {"presented:2/2", "top:2/2"}, false},
        // The bottom of the stack is covered by the top screen: it is not asked.
        {"nobody takes it", true, false, false, {"presented:2/2", "top:2/2"}, true},
    };
    app->launch();
    for (const auto& c : cases) {
        std::vector<std::string> log;
        auto root = std::make_shared<Screen>("bottom", &log, c.bottomTakes);
        auto top = std::make_shared<Screen>("top", &log, c.topTakes);
        auto presented = std::make_shared<Screen>("presented", &log, c.presentedTakes);
        auto nav = ZUICNavigationController::initWithRootViewController(root);
        nav->pushViewController(top, false);
        auto window = ui::Window::createOnMainScreen();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        top->presentViewController(presented, false);

        reachedSystem = 0;
        // Goes through the button listeners, not straight to the app's handleButton, so the order
        // of priorities is tested too.
        buttons->press(2, 2);
        EXPECT_EQ(log, c.offered) << c.what;
        EXPECT_EQ(reachedSystem > 0, c.reachesSystem) << c.what;
    }
}

TEST_F(ApplicationTest, APresentedContainersContentIsAskedBeforeTheContainer)
{
    app->launch();
    std::vector<std::string> log;
    auto root = std::make_shared<Screen>("root", &log, false);
    auto container = std::make_shared<Screen>("container", &log, false);
    auto content = std::make_shared<Screen>("content", &log, true);
    // Makes the content a child that is not itself presented, so it is reached through the search
    // of children and not through the chain of front screens.
    container->addChildViewController(content);
    auto window = ui::Window::createOnMainScreen();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    root->presentViewController(container, false);
    reachedSystem = 0;
    buttons->press(2, 2);
    // The content takes the press, so neither the container nor the root behind it is asked.
    EXPECT_EQ(log, (std::vector<std::string>{"content:2/2"}));
    EXPECT_EQ(reachedSystem, 0);
}

// A listener handler that answers false ends the press there; one that answers true lets it go on
// to the app.
TEST_F(ApplicationTest, ShellButtonListenerComesBeforeTheScreens)
{
    app->launch();
    std::vector<std::string> log;
    auto root = std::make_shared<Screen>("root", &log, true);
    auto window = ui::Window::createOnMainScreen();
    window->setRootViewController(root);
    window->makeKeyAndVisible();

    auto listener = MRLSButtonListener::create(buttons);
    listener->setHandler(2, 4, [](uint32_t, uint32_t) { return false; });   // the app keeps it
    buttons->press(2, 4);
    EXPECT_TRUE(log.empty()) << "the listener took it before the screens";
    listener->setHandler(2, 4, [](uint32_t, uint32_t) { return true; });    // passed on
    buttons->press(2, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"root:2/4"}));

    // handleButton refuses in any state but Active, so the same screen that took the last press
    // now hears nothing.
    app->suspend();
    log.clear();
    buttons->press(2, 2);
    EXPECT_TRUE(log.empty()) << "a background app's screens hear no presses";
}

TEST_F(ApplicationTest, WakingTheScreenBringsBackTheAppThatAskedForIt)
{
    core::VirtualTime time;
    app->launch();
    app->suspend();
    auto wake = MRLSViewOnWakeService::sharedInstance();
    wake->setViewOnWake("com.tamber.Other", "x", true);
    wake->screenDidWake();
    // The app's wake observer is called through the main queue; this lets the queued call run
    // without moving the clock.
    time.advance(0);
    EXPECT_EQ(app->applicationState(), ZUICApplication::State::Background) << "another app was asked for";

    wake->setViewOnWake("com.tamber.Test", "y", true);
    wake->screenDidWake();
    time.advance(0);
    EXPECT_EQ(app->applicationState(), ZUICApplication::State::Active);
}
