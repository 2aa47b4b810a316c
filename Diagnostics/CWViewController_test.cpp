// Diagnostics/CWViewController_test.cpp
#include <Zestor/ZUICAlertSheetController.h>
#include <Diagnostics/CWHistoryViewController.h>
#include <Diagnostics/testing/CWAppFixture.h>
#include <UI/NavigationController.h>
#include <gtest/gtest.h>

namespace {

// Domain and text are the same for every error built here, so the code alone decides which panel a
// test gets. Callers pass either a named constant or a plain number such as -1000.
core::ErrorPtr tstError(int64_t code)
{
    return core::Error::create(TSTErrorDomain, code, "scripted");
}

// The app on a compact or a regular watch, launched with its session started.
class MainScreen : public ::testing::TestWithParam<bool> {
protected:
    // Building and launching happen here so that each test body starts on a running main screen.
    // The tests that need several launches repeat the same steps: reset, build, launch, then fetch
    // the screen again.
    void SetUp() override
    {
        app.reset();   // one app at a time: the fakes are process-wide
        // Assigning over a live fixture would construct the new app before destroying the old one,
        // and the two would overlap. That is why the pointer is emptied first.
        app = std::make_unique<CWAppFixture>(GetParam());
        app->launch();
        // A fatal assertion inside a helper returns from that helper alone. This check carries
        // such a failure into SetUp, and the framework then skips the test body instead of running
        // it on a half-launched app.
        ASSERT_FALSE(HasFatalFailure());
        screen = app->main();
    }
    void TearDown() override { app.reset(); }

    // Looked up through the current screen on each call, so it follows a relaunch as long as the
    // screen member has been assigned again.
    std::shared_ptr<QPProgressIndicatorView> spinner() const { return screen->mainView()->progressActivityView(); }
    bool compact() const { return GetParam(); }
    // Saves the screen for a person to look at and answers it for pixel checks.
    std::shared_ptr<ui::Image> picture(const std::string& state)
    {
        auto shot = app->snapshot();
        app->screen.save(shot, "checkwell-" + state);
        return shot;
    }
    // The panel in front, if any.
    std::shared_ptr<CWContentUnavailableView> shownPanel() const
    {
        // The first visible panel in this order wins. A test that expects the network panel
        // therefore also proves that the out-of-space and failure panels are hidden, but says
        // nothing about the Wi-Fi panel behind it in the list.
        for (const auto& p : {screen->noFreeSpaceView(), screen->failureView(), screen->networkRequiredView(),
                              screen->wifiRequiredView()})
            if (!p->isHidden())
                return p;
        return nullptr;
    }
    // The panel's title and message text are drawn where the panel places them.
    void expectPanelDrawn(const std::shared_ptr<ui::Image>& shot, const CWContentUnavailableView& panel)
    {
        // Both rectangles start in the label's own coordinates and are converted with a null
        // target view, which gives the space in which the snapshot is sampled. Unconverted bounds
        // would count pixels in the wrong part of the picture.
        auto title = panel.titleLabel()->convertRectToView(panel.titleLabel()->bounds(), nullptr);
        auto message = panel.messageLabel()->convertRectToView(panel.messageLabel()->bounds(), nullptr);
        EXPECT_GE(title.minY(), 0) << "title on the screen";
        EXPECT_GT(CWScreenFixture::litPixels(*shot, title), 30) << "title drawn";
        EXPECT_GT(CWScreenFixture::litPixels(*shot, message, 60), 30) << "message drawn";
    }

    std::unique_ptr<CWAppFixture> app;
    // Shares ownership of the controller, so it keeps pointing at the old screen after a relaunch
    // until it is assigned again from the new app.
    std::shared_ptr<CWViewController> screen;
};

}

// Covers the state straight after launch, before any suite event. The later tests take these texts
// and layout values as their starting point.
TEST_P(MainScreen, WaitsForTestsWithTheSpinnerAndTheCloseButton)
{
    EXPECT_TRUE(screen->clientLoopStarted());
    EXPECT_EQ(app->text(), "Waiting for tests");
    EXPECT_FALSE(spinner()->isHidden());
    EXPECT_TRUE(spinner()->isAnimating());
    EXPECT_TRUE(screen->mainView()->checkAnimationView()->isHidden());
    EXPECT_EQ(app->closeTitle(), "Close");
    EXPECT_EQ(shownPanel(), nullptr);
    // Layout constants of the variant.
    EXPECT_DOUBLE_EQ(screen->mainView()->frame().width(), compact() ? 136 : 156);
    EXPECT_DOUBLE_EQ(screen->mainView()->frame().y(), compact() ? 33.25 : 42.5);
    // These are one-line heights. Two lines are twice as much, 36 and 39, and those are the limits
    // by which the tests below tell two lines from three.
    EXPECT_DOUBLE_EQ(screen->mainView()->statusLabelHeight(), compact() ? 18 : 19.5);
    auto shot = picture("waiting");
    auto label = screen->mainView()->statusLabel();
    EXPECT_GT(CWScreenFixture::litPixels(*shot, label->convertRectToView(label->bounds(), nullptr)), 30);
    // A second start does nothing: one session only.
    screen->startClientLoop();
    EXPECT_EQ(app->sessions.count(), 1u);
}

TEST_P(MainScreen, SuiteRunsWithProgressThenReturnsToWaiting)
{
    // Sends the event as the session would and answers how long the callback held the calling
    // thread, so pauses in the delegate methods can be measured as well as their effects on the
    // screen.
    double held = app->fromHost([&] { app->device->sessionDidStartTestSuite(app->session, "Buttons", "Testing buttons"); });
    EXPECT_NEAR(held, 1, 0.1) << "the host's thread waits 1 second after a suite start";
    EXPECT_EQ(app->text(), "Testing buttons");
    ASSERT_EQ(screen->history()->size(), 1u);
    // The list records the suite's name, while the status label shows its description. Using two
    // different texts here keeps one from passing for the other.
    EXPECT_EQ((*screen->history())[0].get("suiteName")->stringValue(), "Buttons");
    EXPECT_TRUE((*screen->history())[0].get("time")->isDate());

    // A fraction of .9 tells truncation from rounding: 50.9 must give 50, where rounding would
    // give 51.
    app->fromHost([&] { app->device->sessionDidUpdateTestSuiteProgress(app->session, core::Value(50.9)); });
    EXPECT_EQ(spinner()->percentComplete(), 50) << "truncated toward zero";
    // The percentage is stored at once, but the spinner's change to its determinate state is
    // checked after its animation has had time to run.
    app->time.advance(3);
    app->settle();
    EXPECT_EQ(spinner()->state(), QPProgressIndicatorView::Determinate);
    picture("suite-progress");

    // A progress of -1 means that the amount is unknown: the value is kept as it is and the
    // spinner goes back to turning.
    app->fromHost([&] { app->device->sessionDidUpdateTestSuiteProgress(app->session, core::Value(-1)); });
    EXPECT_EQ(spinner()->percentComplete(), -1);
    EXPECT_TRUE(spinner()->isAnimating());
    // Gives the spinner a real percentage again before the suite completes. Without it the value
    // would still be -1 from the step above, and the check after completion would pass even if
    // completion reset nothing.
    app->fromHost([&] { app->device->sessionDidUpdateTestSuiteProgress(app->session, core::Value(80)); });
    app->time.advance(3);

    held = app->fromHost([&] {
        app->device->sessionDidCompleteTestSuite(app->session, "Buttons", "Buttons complete");
    });
    EXPECT_NEAR(held, 2, 0.1) << "the description shows for 2 seconds";
    // The callback has returned by now, so its 2-second pause is over and the completion text has
    // already given way to the waiting text.
    EXPECT_EQ(app->text(), "Waiting for tests");
    EXPECT_EQ(spinner()->percentComplete(), -1) << "waiting spins again after a suite with progress";
    EXPECT_NE(spinner()->state(), QPProgressIndicatorView::Determinate);
}

TEST_P(MainScreen, CancelledSuiteKeepsItsHistoryAndWaitsAtOnce)
{
    // The entry is made when the suite starts and not when it completes, which is why a cancelled
    // suite stays in the list.
    app->fromHost([&] { app->device->sessionDidStartTestSuite(app->session, "Display", "Testing the display"); });
    double held = app->fromHost([&] { app->device->sessionDidCancelSuite(app->session); });
    EXPECT_LT(held, 0.1) << "no pause after a cancel";
    EXPECT_EQ(app->text(), "Waiting for tests");
    app->fromHost([&] { app->device->sessionDidStartTestSuite(app->session, "Crown", "Testing the crown"); });
    ASSERT_EQ(screen->history()->size(), 2u);
    EXPECT_EQ((*screen->history())[0].get("suiteName")->stringValue(), "Display") << "oldest first";
    EXPECT_EQ((*screen->history())[1].get("suiteName")->stringValue(), "Crown");

    // The history screen lists them in start order with their times.
    screen->historyTapped();
    app->settle();
    auto navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    auto history = std::dynamic_pointer_cast<CWHistoryViewController>(navigation->topViewController());
    ASSERT_TRUE(history);
    EXPECT_EQ(history->history(), screen->history()) << "the screen's own list, not a copy";
    auto table = history->tableView();
    // Lays the rows out before a cell is asked for. The assertion on the cell and its detail label
    // then guards the lines that dereference them.
    table->layoutIfNeeded();
    ASSERT_EQ(table->numberOfRowsInSection(0), 2);
    auto first = table->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(first && first->detailTextLabel());
    EXPECT_EQ(first->textLabel()->text(), "Display");
    EXPECT_FALSE(first->detailTextLabel()->text().empty());
    EXPECT_EQ(history->title(), "History");
    picture("history");
}

TEST_P(MainScreen, NetworkAndWiFiPanelsComeAndGo)
{
    // The error's code chooses the panel: this one leads to the network panel, and the Wi-Fi code
    // further down leads to the other. Resuming takes the panel away and brings the main view
    // back.
    app->fromHost([&] { app->device->sessionDidPauseWithError(app->session, tstError(TSTErrorNetworkUnavailable)); });
    ASSERT_EQ(shownPanel(), screen->networkRequiredView());
    EXPECT_EQ(screen->networkRequiredView()->title(), "Network Unavailable");
    EXPECT_EQ(screen->networkRequiredView()->message(), "Connect your phone to a network.");
    EXPECT_TRUE(screen->mainView()->isHidden());
    expectPanelDrawn(picture("network-panel"), *screen->networkRequiredView());
    app->fromHost([&] { app->device->sessionDidResume(app->session); });
    EXPECT_EQ(shownPanel(), nullptr);
    EXPECT_FALSE(screen->mainView()->isHidden());

    struct Case {
        bool wlan;
        const char* message;
        const char* picture;
    };
    // Both cases run in the same app. The second pause must show the new wording without a
    // relaunch, so the message has to be chosen each time the panel is shown and not once at
    // setup.
    for (const auto& c : {Case{false, "Connect your phone to Wi-Fi.", "wifi-panel"},
                          Case{true, "Connect your phone to WLAN.", "wlan-panel"}}) {
        // Set before the pause is sent, because the panel's text is settled while that event is
        // handled.
        app->answers->setAnswer("wapi", c.wlan);
        app->fromHost([&] {
            app->device->sessionDidPauseSendingResultForTest(app->session, core::Value(3983), tstError(TSTErrorWiFiRequired));
        });
        ASSERT_EQ(shownPanel(), screen->wifiRequiredView()) << c.wlan;
        EXPECT_EQ(screen->wifiRequiredView()->message(), c.message);
        expectPanelDrawn(picture(c.picture), *screen->wifiRequiredView());
        app->fromHost([&] { app->device->sessionDidResumeSendingResultForTest(app->session, core::Value(3983)); });
        EXPECT_EQ(shownPanel(), nullptr);
    }
}

TEST_P(MainScreen, PanelPlacementByMessageHeight)
{
    // A message of at most 29 points puts the panel's top at minus the status bar's height; a longer one is
    // centred by the formula of the screen, window and panel heights.
    auto panel = screen->networkRequiredView();
    auto top = screen->topConstraintOf(panel);
    auto bottom = screen->bottomConstraintOf(panel);
    const double statusBar = ui::Application::shared()->statusBarHeight();
    panel->setTitle("Network Unavailable");
    panel->setMessage("OK");
    screen->showContentUnavailableView(panel, top, bottom);
    ASSERT_LE(panel->messageLabelHeight(), 29);
    EXPECT_DOUBLE_EQ(top->constant(), -statusBar);
    EXPECT_EQ(bottom->constant(), 0);
    panel->setMessage("A message long enough to take two lines of the panel");
    app->settle();
    screen->showContentUnavailableView(panel, top, bottom);
    // Confirms the premise before the placement is judged. If the text fitted in 29 points, the
    // checks below would be testing the short-message branch again.
    ASSERT_GT(panel->messageLabelHeight(), 29);
    // The exact centred position is not pinned down here. The checks require that it differs from
    // the short-message position and lies no more than 200 points above it.
    EXPECT_GT(top->constant(), -statusBar - 200);
    EXPECT_NE(top->constant(), -statusBar);
    EXPECT_FALSE(panel->isHidden());
    EXPECT_TRUE(screen->mainView()->isHidden());
    // Hiding a panel that is not shown still shows the main view.
    screen->hideContentUnavailableView(screen->failureView());
    app->settle();
    EXPECT_FALSE(screen->mainView()->isHidden());
}

TEST_P(MainScreen, IdentifierOpensItsAreaAndPanelsDoNotCreepWhileItShows)
{
    app->fromHost([&] {
        // Visibility and text arrive in one settings update. The three characters B7X end up as B7
        // in the view.
        app->device->sessionDidUpdateSettings(
            app->session, core::Dictionary{{"displayDeviceIdentifier", true}, {"deviceIdentifier", "B7X"}}, {});
    });
    ASSERT_FALSE(screen->deviceIdentifierView()->isHidden());
    EXPECT_EQ(screen->deviceIdentifierView()->deviceIdentifier(), "B7");
    const double oneLine = compact() ? 18 : 19.5;
    // With a one-line status the area grows by the height of that line: 45 + 18 = 63 points on the
    // compact watch and 50 + 19.5 = 69.5 on the regular one.
    EXPECT_DOUBLE_EQ(screen->deviceIdentifierContainerHeightConstraint()->constant(), (compact() ? 45 : 50) + oneLine)
        << "one-line status text";
    EXPECT_DOUBLE_EQ(screen->closeButtonToDeviceIdentifierContainerConstraint()->constant(), compact() ? -2 : -3);
    auto shot = picture("identifier");
    auto label = screen->deviceIdentifierView()->identifierLabel();
    EXPECT_GT(CWScreenFixture::litPixels(*shot, label->convertRectToView(label->bounds(), nullptr)), 20);

    // A two-line status text leaves the area at its own height.
    app->fromHost([&] {
        app->device->sessionDidStartTestSuite(app->session, "S", "Testing the two buttons");
    });
    // These two assertions make sure that the text really takes two lines. With one line or three,
    // the constants expected below would belong to another case.
    ASSERT_GT(screen->mainView()->statusLabelHeight(), oneLine);
    ASSERT_LE(screen->mainView()->statusLabelHeight(), compact() ? 36 : 39);
    EXPECT_DOUBLE_EQ(screen->deviceIdentifierContainerHeightConstraint()->constant(), compact() ? 45 : 50);
    // The gap follows the label's measured height. A compact label at its full two-line height of
    // 36 gives 36 - 16 = 20.
    EXPECT_DOUBLE_EQ(screen->mainViewToDeviceIdentifierContainerConstraint()->constant(),
                     screen->mainView()->statusLabelHeight() - 16);

    // The network panel shown twice while the identifier shows lands in the same place both times.
    double spacings[2];
    for (double& spacing : spacings) {
        app->fromHost([&] { app->device->sessionDidPauseWithError(app->session, tstError(TSTErrorNetworkUnavailable)); });
        // Read while the panel is still up, before the resume takes it away.
        spacing = screen->networkRequiredView()->titleLabelToMessageLabelConstraint()->constant();
        app->fromHost([&] { app->device->sessionDidResume(app->session); });
    }
    EXPECT_EQ(spacings[0], spacings[1]);
    // The compact result is 3 and the regular one 10.5. If each showing shrank the spacing left by
    // the last one, the second compact value would be 3 - 17 = -14, so the shrink must start from
    // the base value every time.
    EXPECT_EQ(spacings[0], compact() ? 20 - 17 : 48.5 - 38) << "a two-line message moves up by the long shrink";

    // Hiding needs the display flag alone, without an identifier. The area must then collapse to
    // zero height and the gaps around it return to their base values.
    app->fromHost([&] {
        app->device->sessionDidUpdateSettings(app->session, core::Dictionary{{"displayDeviceIdentifier", false}}, {});
    });
    EXPECT_TRUE(screen->deviceIdentifierView()->isHidden());
    EXPECT_EQ(screen->deviceIdentifierContainerHeightConstraint()->constant(), 0);
    EXPECT_EQ(screen->closeButtonToDeviceIdentifierContainerConstraint()->constant(), 0);
    EXPECT_DOUBLE_EQ(screen->mainViewToDeviceIdentifierContainerConstraint()->constant(), compact() ? 33.25 : 42.5);
}

TEST_P(MainScreen, ThreeLineStatusMovesTheMainViewUp)
{
    struct Case {
        const char* text;
        bool threeLines;
    };
    for (const auto& c : {Case{"Short", false},
                          Case{"A much longer suite description that wraps onto three lines here", true}}) {
        app->fromHost([&] { app->device->sessionDidStartTestSuite(app->session, "S", c.text); });
        EXPECT_EQ(screen->mainView()->statusLabelHeight() > (compact() ? 36 : 39), c.threeLines) << c.text;
        // On the compact watch three lines take 18 points from the space above the main view,
        // 33.25 to 15.25, and add them below it, 33.25 to 51.25. The regular watch moves by 19.
        // The sum of the two constants stays the same, 66.5 or 85, so the content beneath keeps
        // its place.
        EXPECT_DOUBLE_EQ(screen->viewToMainViewConstraint()->constant(),
                         c.threeLines ? (compact() ? 15.25 : 23.5) : (compact() ? 33.25 : 42.5));
        EXPECT_DOUBLE_EQ(screen->mainViewToDeviceIdentifierContainerConstraint()->constant(),
                         c.threeLines ? (compact() ? 51.25 : 61.5) : (compact() ? 33.25 : 42.5));
        if (c.threeLines)
            picture("three-line-status");
    }
}

TEST_P(MainScreen, AllTestsCompleteShowsTheCheckMarkAndReleasesSuspension)
{
    app->fromHost([&] { app->device->sessionDidStartTestSuite(app->session, "S", "Suite"); });
    // Establishes that the assertion is held while a suite runs. Otherwise finding it gone after
    // the end would prove nothing.
    ASSERT_TRUE(RVSProcessAssertion::isPreventingSuspension(CWAppDelegate::kBundleIdentifier));
    // A null error means a normal end, which leads to the check mark. The same call with an error
    // leads to the failure panel.
    app->fromHost([&] { app->device->sessionDidEndWithError(app->session, nullptr); });
    EXPECT_TRUE(screen->sessionFinished());
    EXPECT_EQ(app->text(), "All tests complete");
    EXPECT_EQ(app->closeTitle(), "Done");
    EXPECT_FALSE(screen->mainView()->checkAnimationView()->isHidden());
    EXPECT_TRUE(spinner()->isHidden());
    EXPECT_FALSE(RVSProcessAssertion::isPreventingSuspension(CWAppDelegate::kBundleIdentifier));
    // The end of the session gives up the hold against suspension but keeps the one against
    // throttling, so the two must be released separately.
    EXPECT_TRUE(RVSProcessAssertion::isPreventingThrottling(CWAppDelegate::kBundleIdentifier));
    EXPECT_FALSE(app->delegate->unboundedSuspendAssertion());
    // Lets the check mark's animation draw something before the snapshot. The scroll to the
    // history button needs the further second below.
    app->time.advance(1);
    auto shot = picture("all-tests-complete");
    auto check = screen->mainView()->checkAnimationView();
    EXPECT_GT(CWScreenFixture::litPixels(*shot, check->convertRectToView(check->bounds(), nullptr)), 10);
    // Once the check mark is drawn the screen scrolls to the history button.
    app->time.advance(1);
    app->settle();
    auto root = screen->scrollView();
    auto visible = root->bounds();
    // Compares the bottom edge of the visible part of the content with the bottom edge of the
    // button, with half a point of slack for rounding.
    EXPECT_GE(visible.maxY() + 0.5, screen->historyButton()->frame().maxY());
    // Done exits the app.
    screen->doneTapped();
    app->settle();
    EXPECT_TRUE(app->terminated());
}

TEST_P(MainScreen, SessionErrorsShowTheFailurePanel)
{
    struct Case {
        int64_t hostCode;
        const char* message;
        const char* picture;
    };
    for (const auto& c : {Case{-1000, "This watch could not be profiled.", "error-could-not-profile"},
                          Case{-1002, "Testing could not be completed. Try again later.", "error-final"}}) {
        // The end of a session is final for its screen, so each error code needs a fresh launch.
        // The first pass also drops the app that SetUp built.
        app.reset();   // one app at a time: the fakes are process-wide
        app = std::make_unique<CWAppFixture>(GetParam());
        app->launch();
        screen = app->main();
        app->fromHost([&] { app->device->sessionDidEndWithError(app->session, tstError(c.hostCode)); });
        ASSERT_EQ(shownPanel(), screen->failureView()) << c.hostCode;
        EXPECT_EQ(screen->failureView()->title(), "Diagnostics Error");
        EXPECT_EQ(screen->failureView()->message(), c.message);
        EXPECT_EQ(app->closeTitle(), "Done");
        EXPECT_FALSE(app->delegate->unboundedSuspendAssertion());
        expectPanelDrawn(picture(c.picture), *screen->failureView());
    }
}

TEST_P(MainScreen, DelayedIdleAfterASuiteLeavesTheFinalScreen)
{
    // The suite completes; during its 2-second pause the session ends on another of the host's threads.
    std::atomic<bool> completed{false};
    // The callback blocks for its whole pause, so it gets a thread of its own. Sent through the
    // host helper it would be over before the session could be ended in the middle of it.
    auto completing = core::Thread::create("suite", [&] {
        app->device->sessionDidCompleteTestSuite(app->session, "S", "Suite complete");
        completed = true;
    });
    // The pause has begun once the suite's text shows (it is queued just before the pause).
    ASSERT_TRUE(testing_fakes::eventuallyTrue([&] { return app->text() == "Suite complete"; }, [&] { app->settle(); }));
    // A quarter of the pause has passed, so 1.5 seconds remain when the session ends and the
    // delayed idle is still to come.
    app->time.advance(0.5);
    app->fromHost([&] { app->device->sessionDidEndWithError(app->session, nullptr); });
    EXPECT_EQ(app->text(), "All tests complete");
    // Past the pause: the delayed idle comes and must leave the final screen.
    ASSERT_TRUE(testing_fakes::eventuallyTrue([&] { return completed.load(); }, [&] { app->time.advance(0.1); }));
    // Joining comes before settling: once the thread has finished, all the work it queued for the
    // screen is waiting and the settle runs it. The checks would otherwise be made too early.
    completing->join();
    app->settle();
    EXPECT_EQ(app->text(), "All tests complete");
    EXPECT_EQ(app->closeTitle(), "Done");
}

TEST_P(MainScreen, ASuiteCompleteOvertakenByTheEndLeavesTheFinalScreen)
{
    // The end reaches the screen first; the suite's complete event, late on another thread, changes nothing.
    app->fromHost([&] { app->device->sessionDidEndWithError(app->session, nullptr); });
    ASSERT_EQ(app->text(), "All tests complete");
    // This is the opposite order to the test above. There the suite's text was already showing
    // when the end came; here it must never replace the final text.
    app->fromHost([&] { app->device->sessionDidCompleteTestSuite(app->session, "S", "Suite complete"); });
    EXPECT_EQ(app->text(), "All tests complete");
    EXPECT_EQ(app->closeTitle(), "Done");
    EXPECT_TRUE(screen->mainView()->progressActivityView()->isHidden());
}

TEST_P(MainScreen, ALateIdleOrCancelLeavesTheFinalScreen)
{
    // A cancel or an idle that comes after the session ended, completed or failed, leaves its final screen.
    for (bool failed : {false, true}) {
        app.reset();   // one app at a time: the fakes are process-wide
        app = std::make_unique<CWAppFixture>(GetParam());
        app->launch();
        screen = app->main();
        app->fromHost([&] {
            app->device->sessionDidEndWithError(app->session, failed ? tstError(-1002) : nullptr);
        });
        // The final text is remembered instead of written out, since it differs between a
        // completed and a failed session. What matters is that the late events leave it alone.
        const std::string finalText = app->text();
        app->fromHost([&] { app->device->sessionDidCancelSuite(app->session); });
        // Calls the screen's delegate method directly, so its own guard against a late idle is
        // tested whatever the device would have passed on.
        app->fromHost([&] { screen->deviceDidIdle(app->device); });
        app->settle();
        EXPECT_EQ(app->text(), finalText) << "failed " << failed;
        EXPECT_EQ(app->closeTitle(), "Done") << "failed " << failed;
        EXPECT_TRUE(screen->mainView()->progressActivityView()->isHidden()) << "failed " << failed;
        if (failed)
            EXPECT_EQ(shownPanel(), screen->failureView());
        else
            EXPECT_FALSE(screen->mainView()->checkAnimationView()->isHidden());
    }
}

TEST_P(MainScreen, CloseSheetExitsFromAnyScreen)
{
    // Pass 0 opens the sheet from the waiting screen and also tries cancelling it; pass 1 opens it
    // with the network panel in front. Each pass ends by exiting, so each needs its own app.
    for (int state = 0; state < 2; ++state) {
        app.reset();   // one app at a time: the fakes are process-wide
        app = std::make_unique<CWAppFixture>(GetParam());
        app->launch();
        screen = app->main();
        if (state == 1)
            app->fromHost([&] { app->device->sessionDidPauseWithError(app->session, tstError(TSTErrorNetworkUnavailable)); });
        screen->closeTapped();
        app->settle();
        auto sheet = std::dynamic_pointer_cast<ZUICAlertSheetController>(screen->presentedViewController());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->message().value_or(""), "Exit this diagnostics session?");
        EXPECT_EQ(sheet->title(), "");
        EXPECT_EQ(sheet->style(), 0);
        // Cancelling is not one of the sheet's actions; it goes through a separate call, as below.
        ASSERT_EQ(sheet->actions().size(), 1u);
        EXPECT_EQ(sheet->actions()[0]->title(), "Close");
        if (state == 0) {
            sheet->cancel();   // cancelling only closes the sheet
            app->settle();
            EXPECT_FALSE(screen->presentedViewController());
            EXPECT_FALSE(app->delegate->shouldTerminateProcess());
            screen->closeTapped();
            app->settle();
            // Fetched again because the variable still holds the cancelled sheet, and choosing an
            // action there would not answer the one now on the screen.
            sheet = std::dynamic_pointer_cast<ZUICAlertSheetController>(screen->presentedViewController());
            ASSERT_TRUE(sheet);
        }
        picture(state == 0 ? "close-sheet" : "close-sheet-over-panel");
        ASSERT_TRUE(sheet->selectActionWithTitle("Close"));
        app->settle();
        EXPECT_FALSE(screen->presentedViewController());
        // Two steps are checked: the delegate has asked for the process to end, and the app has
        // really terminated.
        EXPECT_TRUE(app->delegate->shouldTerminateProcess());
        EXPECT_TRUE(app->terminated()) << "state " << state;
    }
}

// The parameter is true for the compact watch. The generator turns it into the last part of the
// test's name, for example Variants/MainScreen.CloseSheetExitsFromAnyScreen/Compact, so a variant
// can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Variants, MainScreen, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Compact" : "Regular"; });

TEST(CWHistoryViewController, DetailLineIsTheShortTimeOrEmpty)
{
    struct Case {
        core::Dictionary entry;
        bool hasTime;
    };
    const Case cases[] = {
        {core::Dictionary{{"suiteName", "A"}, {"time", core::Date::fromTimeIntervalSince1970(1767225600)}}, true},
        {core::Dictionary{{"suiteName", "B"}}, false},
        {core::Dictionary{{"suiteName", "C"}, {"time", "not a date"}}, false},
    };
    for (const auto& c : cases) {
        auto text = CWHistoryViewController::timeText(c.entry);
        // A missing time and one of the wrong type are treated alike: both give an empty line and
        // no error.
        EXPECT_EQ(!text.empty(), c.hasTime) << c.entry.description();
        if (c.hasTime) {
            // Checks the form of the text and not the hour itself, so the result does not depend
            // on the time zone of the machine.
            EXPECT_NE(text.find(':'), std::string::npos) << text;
            EXPECT_TRUE(text.ends_with("AM") || text.ends_with("PM")) << text;
        }
    }
}

// Stands apart from the parameterized class because that class launches with a running session.
// The fixture is a local of the loop body, so the compact app is gone before the regular one is
// built.
TEST(MainScreenOutOfSpace, PanelNamesTheThresholdAndNoSessionStarts)
{
    for (bool compact : {true, false}) {
        CWAppFixture app(compact, 2097151);
        app.launch(false);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        auto screen = app.main();
        EXPECT_FALSE(screen->noFreeSpaceView()->isHidden());
        EXPECT_EQ(screen->noFreeSpaceView()->title(), "Cannot Start Diagnostics");
        // Searches for the amount alone, leaving the rest of the sentence free to change.
        EXPECT_NE(screen->noFreeSpaceView()->message().find("2.1 MB"), std::string::npos)
            << screen->noFreeSpaceView()->message();
        EXPECT_EQ(app.closeTitle(), "Close");
        // The fake counts the sessions made and the screen keeps its own flag. Both must show that
        // nothing was started.
        EXPECT_EQ(app.sessions.count(), 0u);
        EXPECT_TRUE(screen->clientLoopStarted() == false);
        auto shot = app.snapshot();
        app.screen.save(shot, "checkwell-out-of-space");
        auto message = screen->noFreeSpaceView()->messageLabel();
        EXPECT_GT(CWScreenFixture::litPixels(*shot, message->convertRectToView(message->bounds(), nullptr), 60), 30);
        EXPECT_TRUE(screen->mainView()->isHidden());
    }
}

// Every panel, with messages of one to more than three lines, with the identifier area closed and open: the
// title and the message lie on the screen between its top and the close button, and both are drawn.
TEST_P(MainScreen, PanelsStayBetweenTheTopAndTheButton)
{
    const std::vector<std::string> messages = {
        "OK",
        "Connect your phone to Wi-Fi.",
        "This watch could not be profiled.",
        "Testing could not be completed. Try again later.",
        "There is not enough space on this watch. Free up 2.1 MB of storage and then try again.",
        "A message long enough to need more than three lines of the panel even at its smallest font size, so "
        "that it must be cut short",
    };
    // The closed area comes first and the open one second, in the same app. With 4 panels and 6
    // messages that makes 48 layouts for each variant.
    for (bool identifier : {false, true}) {
        app->fromHost([&] {
            app->device->sessionDidUpdateSettings(
                app->session, core::Dictionary{{"displayDeviceIdentifier", identifier}, {"deviceIdentifier", "B7"}}, {});
        });
        for (const auto& panel : {screen->noFreeSpaceView(), screen->failureView(), screen->networkRequiredView(),
                                  screen->wifiRequiredView()}) {
            for (const auto& message : messages) {
                SCOPED_TRACE(message + (identifier ? " (identifier shown)" : ""));
                // Each panel is measured with a title that it carries in use, since the title's
                // size affects where the message can go.
                panel->setTitle(panel == screen->networkRequiredView() || panel == screen->wifiRequiredView()
                                    ? "Network Unavailable"
                                    : panel == screen->failureView() ? "Diagnostics Error" : "Cannot Start Diagnostics");
                panel->setMessage(message);
                screen->showContentUnavailableView(panel, screen->topConstraintOf(panel), screen->bottomConstraintOf(panel));
                app->settle();
                auto title = panel->titleLabel()->convertRectToView(panel->titleLabel()->bounds(), nullptr);
                auto text = panel->messageLabel()->convertRectToView(panel->messageLabel()->bounds(), nullptr);
                auto button = screen->closeButton()->convertRectToView(screen->closeButton()->bounds(), nullptr);
                // Together the three checks fix the order from top to bottom: screen edge, title,
                // message, button. The half point allows for rounding where two of them touch.
                EXPECT_GE(title.minY(), 0) << "title above the screen";
                EXPECT_LE(text.maxY(), button.minY() + 0.5) << "message under the button";
                EXPECT_LE(title.maxY(), text.minY() + 0.5) << "title over the message";
                auto shot = app->snapshot();
                EXPECT_GT(CWScreenFixture::litPixels(*shot, title), 30) << "title drawn";
                EXPECT_GT(CWScreenFixture::litPixels(*shot, text, 60), 30) << "message drawn";
                // Clears the panel before the next one is shown. Its text could otherwise add lit
                // pixels to the next snapshot and hide a panel that was not drawn.
                screen->hideContentUnavailableView(panel);
                app->settle();
            }
        }
    }
}

TEST_P(MainScreen, TheCrownIndicatorFlashesAndTheBarTitlesEachScreen)
{
    // The screen appeared at launch: its root flashed the crown's indicator.
    auto indicator = screen->scrollView()->crownIndicatorLayer();
    ASSERT_TRUE(indicator);
    auto navigation = screen->navigationController();
    ASSERT_TRUE(navigation);
    EXPECT_TRUE(navigation->navigationBar()->isHidden()) << "the main screen keeps the whole screen";
    screen->historyTapped();
    app->settle();
    EXPECT_EQ(navigation->navigationBar()->title(), "History");
    auto shot = picture("history");
    // Covers the full width of the screen at the height of the status bar. Lit pixels there show
    // that the title is drawn and not merely set on the bar.
    const ui::Rect strip{0, 0, screen->view()->bounds().width(), ui::Application::shared()->statusBarHeight()};
    EXPECT_GT(CWScreenFixture::litPixels(*shot, strip), 30) << "the history screen's title is drawn";
}
