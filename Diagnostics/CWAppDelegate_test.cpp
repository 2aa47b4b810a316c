// Diagnostics/CWAppDelegate_test.cpp
#include <Core/Log.h>
#include <Core/Uuid.h>
#include <Diagnostics/testing/CWAppFixture.h>
#include <Diagnostics/Shared/Components/DASystemComponent.h>
#include <Merrow/MRLSDeviceOrientation.h>
#include <Merrow/MRLSViewOnWakeService.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <gtest/gtest.h>

namespace {

using Held = RVSProcessAssertion::Held;

// Runs the app delegate inside a fixture and checks its effects from outside: the assertions held
// under the app's identifier, the button listener, the log, the backlight and the view controller
// on show. Most cases launch the app, act on the delegate or listener, call settle() and then look
// at the result. Time is moved by hand through the fixture's clock, so the backlight timeout needs
// no real waiting. The orientation case also touches shared state outside the fixture and resets
// it itself.
std::vector<std::pair<uint32_t, uint32_t>> heldForCheckwell()
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    // Both the bundle and the name must match. The pairs keep the order of heldAssertions(), which
    // the launch case relies on.
    for (const auto& h : RVSProcessAssertion::heldAssertions())
        if (h.bundleIdentifier == CWAppDelegate::kBundleIdentifier && h.name == CWAppDelegate::kBundleIdentifier)
            out.emplace_back(h.flags, h.reason);
    return out;
}

}

TEST(CWAppDelegate, LaunchTakesTheShellResources)
{
    CWAppFixture app(true);
    app.launch();
    // A fatal assertion inside launch() returns only from launch(), so the test has to stop itself
    // before it uses a half-started app.
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto d = app.delegate;
    // Comparing whole vectors checks the order too, and that the app holds no further assertion.
    EXPECT_EQ(heldForCheckwell(), (std::vector<std::pair<uint32_t, uint32_t>>{{0x2A, 4}, {1, 10004}}))
        << "throttling first, then suspension";
    ASSERT_TRUE(d->backlightAssertion());
    EXPECT_TRUE(d->backlightAssertion()->isValid());
    EXPECT_EQ(d->backlightAssertion()->reason(), "Sarnet Diagnostics: UI Update");
    EXPECT_EQ(d->backlightAssertion()->display(), kMRLSMainDisplayBacklight);
    EXPECT_TRUE(d->backlightAssertion()->willPreventScreenOff());
    EXPECT_FALSE(d->backlightAssertion()->willPreventGestures());
    EXPECT_EQ(d->backlightAssertion()->timeoutSeconds(), 8);
    ASSERT_TRUE(d->alertSuppression());
    EXPECT_EQ(d->alertSuppression()->allowedServices(),
              (std::vector<std::string>{"com.tamber.merrow.shutdown", "com.tamber.Checkwell"}));
    EXPECT_EQ(MRLSViewOnWakeService::sharedInstance()->bundleToShowOnWake().value_or(""), "com.tamber.Checkwell");
    auto request = MRLSViewOnWakeService::sharedInstance()->requestIdentifierFor("com.tamber.Checkwell");
    // The identifier is generated at launch, so only its form can be checked.
    EXPECT_TRUE(request && core::Uuid::isValidText(*request));
    EXPECT_EQ(d->buttonTypes(), (std::vector<uint32_t>{2, 1, 3}));
    EXPECT_EQ(d->buttonEvents(), (std::vector<uint32_t>{0, 1, 6, 2, 3, 4, 5}));
    // Three types times seven events make 21 handlers.
    EXPECT_EQ(d->buttonListener()->handlerCount(), 21u);
    EXPECT_TRUE(d->window()->isKeyWindow());
    EXPECT_EQ(d->window()->tintColor(), ui::Color(252 / 255.0, 61 / 255.0, 57 / 255.0, 1));
    EXPECT_FALSE(d->shouldTerminateProcess());
}

TEST(CWAppDelegate, ExitGoesToTheBackgroundAndGivesResourcesBackInOrder)
{
    CWAppFixture app(false);
    app.launch();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto d = app.delegate;
    // Copies are taken before the exit because the delegate clears its own backlight pointer, and
    // the old object is still needed to see that it was invalidated.
    auto backlight = d->backlightAssertion();
    auto suppression = d->alertSuppression();
    // The background without an exit request keeps the process.
    app.application->suspend();
    // The delegate got the background callback with m_shouldTerminateProcess still false.
    EXPECT_FALSE(app.terminated());
    app.application->resume();

    // Capturing starts after the suspend and resume above, whose own background message would
    // otherwise appear in the steps.
    core::LogCapture log;
    d->exitApplication();
    app.settle();
    ASSERT_TRUE(app.terminated());
    EXPECT_EQ(app.application->exitStatus().value_or(-1), 0);
    std::vector<std::string> steps;
    // Keeps only messages with the known openings, so unrelated log lines do not disturb the
    // comparison. A release step logged with a new opening word has to be added here to be seen.
    for (const auto& text : log.texts())
        if (text.rfind("## ", 0) == 0 || text.find("Releasing") == 0 || text.find("Ending") == 0 ||
            text.find("Removing") == 0 || text.find("Dropping") == 0)
            steps.push_back(text);
    EXPECT_EQ(steps, (std::vector<std::string>{
                         "## Going into the background",
                         "## Terminating process",
                         "Releasing the assertion against processor throttling",
                         "Releasing the assertion against suspension",
                         "Ending the alert suppression",
                         "Removing the button handlers",
                         "Dropping the backlight assertion",
                     }));
    EXPECT_TRUE(heldForCheckwell().empty());
    EXPECT_FALSE(suppression->isValid());
    EXPECT_EQ(d->buttonListener()->handlerCount(), 0u);
    EXPECT_FALSE(backlight->isValid());
    // The delegate drops its backlight pointer as well as invalidating the object, whereas the
    // suppression above is only invalidated.
    EXPECT_FALSE(d->backlightAssertion());
}

TEST(CWAppDelegate, SuspensionReleasedEarlyIsNotReleasedTwice)
{
    CWAppFixture app(true);
    app.launch();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // The exit below runs this same release again through applicationWillTerminate(), which must
    // then find a null pointer.
    app.delegate->disablePreventTaskSuspendAssertion();
    EXPECT_FALSE(RVSProcessAssertion::isPreventingSuspension(CWAppDelegate::kBundleIdentifier));
    // The two process assertions are independent: giving up one leaves the other in force.
    EXPECT_TRUE(RVSProcessAssertion::isPreventingThrottling(CWAppDelegate::kBundleIdentifier));
    app.delegate->exitApplication();
    app.settle();
    ASSERT_TRUE(app.terminated());
    EXPECT_FALSE(app.delegate->unboundedSuspendAssertion());
    EXPECT_TRUE(heldForCheckwell().empty());
}

TEST(CWAppDelegate, BacklightRenewsAndIsRemadeAfterItsTimeOut)
{
    CWAppFixture app(true);
    app.launch();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto first = app.delegate->backlightAssertion();
    ASSERT_TRUE(first);
    // Counted from a baseline, because becoming active may already have renewed the assertion
    // during launch.
    const unsigned renewals = first->renewCount();
    app.delegate->renewBacklightAssertion();
    EXPECT_EQ(app.delegate->backlightAssertion(), first) << "renewing makes no second assertion";
    EXPECT_EQ(first->renewCount(), renewals + 1);
    app.time.advance(7.9);
    EXPECT_TRUE(first->isValid()) << "each renewal restarts the 8 seconds";
    // The clock now stands 8.1 seconds after the renewal, past the 8 second timeout; at 7.9 it was
    // still inside it.
    app.time.advance(0.2);
    EXPECT_FALSE(first->isValid());
    EXPECT_FALSE(app.delegate->backlightAssertion()) << "dropped when it timed out";
    // A status text renews it: a new one is made.
    app.main()->mainView()->statusLabel()->setText("Testing");
    auto second = app.delegate->backlightAssertion();
    ASSERT_TRUE(second);
    // The test still holds the first object, so the new one cannot share its address and the
    // comparison is meaningful.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->isValid());
}

TEST(CWAppDelegate, OnlyEventFourOpensTheCloseSheetAndEveryEventIsKeptFromTheSystem)
{
    CWAppFixture app(true);
    app.launch();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    auto listener = app.delegate->buttonListener();
    // Event 4 is left out of the inner list, so these are 18 of the 21 registered pairs.
    for (uint32_t type : {2u, 1u, 3u}) {
        for (uint32_t event : {0u, 1u, 6u, 2u, 3u, 5u}) {
            EXPECT_FALSE(listener->handle(type, event)) << type << "/" << event;
            // Settling first, as in the event 4 check below, gives a wrongly opened sheet the same
            // chance to appear.
            app.settle();
            EXPECT_FALSE(app.main()->presentedViewController()) << type << "/" << event;
        }
    }
    // The answer is false even for the event that is acted on, so the return value does not tell
    // whether the sheet opened.
    EXPECT_FALSE(listener->handle(1, 4));
    app.settle();
    // The cast gives null both when nothing is presented and when it is some other controller.
    EXPECT_TRUE(std::dynamic_pointer_cast<ZUICAlertSheetController>(app.main()->presentedViewController()));
}

TEST(CWAppDelegate, EventFourBeforeTheMainScreenLoadsDoesNothing)
{
    CWAppFixture app(true);
    // A second delegate that is never launched, so it has handlers but no main view controller.
    // create() supplies the shared ownership that disableAllButtons() needs.
    auto delegate = CWAppDelegate::create();
    delegate->disableAllButtons();
    EXPECT_FALSE(delegate->buttonListener()->handle(2, 4));
    EXPECT_FALSE(delegate->mainViewController());
}

TEST(CWAppDelegate, TheProfileReadsTheShellsOrientationOnceLaunched)
{
    // The orientation and the profile's source are both shared between tests, so they are cleared
    // before and after this one.
    MRLSDeviceOrientation::resetSharedForTesting();
    DASystemComponent::setDeviceInvertedSource(nullptr);
    CWAppFixture app(false);
    DASystemComponent system;
    EXPECT_FALSE(system.deviceInverted()) << "upright until the app installs the shell's orientation";
    // Changing the shell's orientation before launch must have no effect, since nothing connects
    // it to the profile yet.
    MRLSDeviceOrientation::sharedDeviceOrientation()->setInverted(true);
    EXPECT_FALSE(system.deviceInverted());
    app.launch();
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    // Changing the value back and forth shows that the source is asked at each reading and not
    // just once at launch.
    for (bool inverted : {true, false, true}) {
        MRLSDeviceOrientation::sharedDeviceOrientation()->setInverted(inverted);
        EXPECT_EQ(system.deviceInverted(), inverted);
    }
    DASystemComponent::setDeviceInvertedSource(nullptr);
    MRLSDeviceOrientation::resetSharedForTesting();
}
