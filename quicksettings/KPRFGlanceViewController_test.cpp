/*
 * Drives the glance controller in a shown window on a test watch and checks what its view
 * displays, which services it changes and which statistics it pushes. Each test makes the watch
 * first and the stage second, so the stage is torn down while the watch still exists. Results that
 * pass through the radio queue or the main queue appear only after a settle() or an advance of the
 * watch's clock, so such checks come after one. The recording and trace tests also yield the
 * thread, so that work on other threads can get on.
 */
#include <Core/Preferences.h>
#include <Core/WatchFileSystem.h>
#include <Radios/RadioPreferences.h>
#include <System/NotifyService.h>
#include <System/SystemReset.h>
#include <UI/Window.h>
#include <gtest/gtest.h>
#include <quicksettings/KPRFActionSheetController.h>
#include <quicksettings/KPRFBeamoraActionController.h>
#include <quicksettings/KPRFGlanceViewController.h>
#include <quicksettings/KPRFStatisticsKeys.h>
#include <quicksettings/KPRFTheaterModeAlertViewController.h>
#include <quicksettings/testing/QuickpaneTestWatch.h>
#include <thread>

namespace {

// The glance as the shell shows it: its controller made, its window shown.
struct GlanceStage {
    // Shared state is reset and set before the controller is created, so whatever it reads while
    // starting is already in place. It ends settled, so that a test does not begin in the middle
    // of the first appearance.
    explicit GlanceStage(QuickpaneTestWatch& w) : watch(w)
    {
        sys::SystemReset::resetForTesting();
        // State 1 is a ringing ringer, which the theater test needs: it checks later that this
        // state was the one remembered.
        sys::NotifyService::shared()->setState("com.tamber.lobbor.ringerstate", 1);
        controller = KPRFGlanceViewController::create();
        window = ui::Window::createOnMainScreen();
        window->setRootViewController(controller);
        window->makeKeyAndVisible();
        settle();
    }
    ~GlanceStage()
    {
        // Hiding comes first, so that the controller goes through its disappearance before the
        // shared state is reset under it.
        window->setHidden(true);
        sys::SystemReset::resetForTesting();
    }
    // The radio queue's work, then what it handed to the main queue.
    void settle()
    {
        // The empty sync block returns after the radio work queued before it, and advance(0) then
        // runs main-queue work without moving the clock. The pair is repeated because a main-queue
        // block may queue radio work again; three rounds follow such a chain for three hops.
        for (int i = 0; i < 3; ++i) {
            controller->radioPreferencesQueue()->sync([] {});
            watch.time.advance(0);
        }
    }
    KPRFGlanceContentView& view() { return *controller->contentView(); }
    std::vector<std::string> pushedKeys() const
    {
        // Keeps the recorded order and any repeats, so comparing the result with a whole vector
        // also proves that nothing else was pushed.
        std::vector<std::string> keys;
        for (const auto& p : Tallybook::recordedPushes())
            keys.push_back(p.key);
        return keys;
    }

    // Only a reference: the watch has to be declared before the stage, which makes it the later of
    // the two to be destroyed.
    QuickpaneTestWatch& watch;
    std::shared_ptr<KPRFGlanceViewController> controller;
    std::shared_ptr<ui::Window> window;
};

}

TEST(GlanceController, ConnectionReportsMapToTheStatusLineUnlessAirplaneModeIsOn)
{
    struct Case {
        uint32_t status;
        bool airplane;
        uint64_t shown;
    };
    // Without airplane mode, 2 shows as 1, both 3 and 5 show as 2, and 0, 1 and 4 show as 0.
    // Status 6 has no mapping, so the 99 put there beforehand must survive. With airplane mode on
    // even status 6 gives 0, so that check comes before the mapping.
    const Case cases[] = {
        {0, false, 0}, {1, false, 0}, {2, false, 1}, {3, false, 2}, {4, false, 0}, {5, false, 2},
        {6, false, 99}, {2, true, 0}, {3, true, 0}, {6, true, 0},
    };
    for (const auto& c : cases) {
        QuickpaneTestWatch watch;
        GlanceStage stage(watch);
        if (c.airplane)
            RadioPreferences::externalAirplaneModeChange(true);
        stage.settle();
        // 99 is a marker that no mapping produces. It is written after the mode change has
        // settled, so a 0 found later comes from the report and not from airplane mode being
        // switched on.
        stage.view().setConnectionStatus(99, std::nullopt);
        stage.controller->connectionStatusDidChange(c.status, core::Date::now());
        stage.settle();
        EXPECT_EQ(stage.view().connectionStatus(), c.shown) << "status " << c.status << " airplane " << c.airplane;
    }
}

TEST(GlanceController, AirplaneButtonWritesOnTheRadioQueueAndTheLookComesBack)
{
    QuickpaneTestWatch watch;
    GlanceStage stage(watch);
    // Starts from 1, so the 0 expected below has to be written by the mode change.
    stage.view().setConnectionStatus(1, std::nullopt);
    // The preference is written on the radio queue and the view is updated from the main queue, so
    // nothing is checked until settle() has run both.
    stage.controller->airplaneButtonChanged(true);
    stage.settle();
    // A newly created preferences object reads the mode back, which shows that the write reached
    // the shared setting and not just the controller's own copy.
    EXPECT_TRUE(RadioPreferences::create(nullptr)->airplaneMode());
    EXPECT_TRUE(stage.view().airplaneButtonState());
    EXPECT_EQ(stage.view().connectionStatus(), 0u) << "airplane mode shows the disconnected state";
    EXPECT_FALSE(stage.view().pingButton()->isEnabled());
    // This change does not come from the button, so the button can only follow it by way of what
    // the preferences report.
    RadioPreferences::externalAirplaneModeChange(false);
    stage.settle();
    EXPECT_FALSE(stage.view().airplaneButtonState());
    EXPECT_EQ(stage.view().connectionStatus(), 0u) << "left for the next report";
    EXPECT_EQ(Tallybook::recordedPushes().front().key, TY_KEY_AIRPLANE_MODE_BUTTON_PRESSED);
}

TEST(GlanceController, TheaterButtonConfirmsOnlyTheFirstTime)
{
    QuickpaneTestWatch watch;
    GlanceStage stage(watch);
    stage.controller->theaterModeButtonWasPressed();
    // The cast gives null when nothing, or some other controller, is presented; the ASSERT then
    // stops the test before the pointer is used.
    auto confirmation = std::dynamic_pointer_cast<KPRFTheaterModeAlertViewController>(stage.controller->presentedViewController());
    ASSERT_TRUE(confirmation);
    EXPECT_TRUE(stage.controller->didPresentModal());
    EXPECT_EQ(stage.pushedKeys(), std::vector<std::string>{TY_KEY_PRESENT_THEATER_MODE_FROM_QD});

    auto screen = confirmation->theaterModeViewController();
    // The first call pushes the statistic, turns theater on and disables both buttons through
    // dismiss(). The second therefore returns at the isEnabled() check, before its push, which is
    // why one confirmation is counted below.
    screen->contentView()->_theaterModeConfirmationButtonPressed();
    screen->contentView()->_theaterModeConfirmationButtonPressed();   // a second tap before the dismissal ended
    // The dismissal is animated and its delegate is told in the completion block, so the presented
    // controller and the status text are checked only after this.
    watch.settle();
    EXPECT_FALSE(stage.controller->presentedViewController());
    EXPECT_TRUE(stage.controller->theaterModeModel()->isTheaterModeEnabled());
    EXPECT_TRUE(stage.controller->theaterModeModel()->wasConfirmationDialogSeen());
    EXPECT_TRUE(stage.view().isStatusAnimating()) << "closing it with theater on animates the on-text";
    EXPECT_EQ(stage.view().statusAnimationLabel()->text(), "Theater Mode: On");
    // The stage set the ringer to 1, so the remembered "was silent" value is false. A second run
    // would have found the ringer already silenced and stored true.
    EXPECT_FALSE(KPRFGlanceTheaterModeModel::readStoredValue("com.tamber.Quickdeck", "kSilentModePreviousState"))
        << "theater on ran once: the remembered ringer is the one from before";
    int confirmations = 0;
    for (const auto& p : Tallybook::recordedPushes())
        confirmations += p.key == TY_KEY_THEATER_MODE_ENABLED;
    EXPECT_EQ(confirmations, 1);

    stage.controller->theaterModeButtonWasPressed();
    EXPECT_FALSE(stage.controller->presentedViewController()) << "on: a tap turns it off at once";
    EXPECT_FALSE(stage.controller->theaterModeModel()->isTheaterModeEnabled());
    stage.controller->theaterModeButtonWasPressed();
    EXPECT_FALSE(stage.controller->presentedViewController()) << "seen once: no more confirmation";
    EXPECT_TRUE(stage.controller->theaterModeModel()->isTheaterModeEnabled());
}

TEST(GlanceController, CancellingTheConfirmationChangesNothingAndDisappearingDismissesIt)
{
    QuickpaneTestWatch watch;
    GlanceStage stage(watch);
    stage.controller->theaterModeButtonWasPressed();
    auto confirmation = std::dynamic_pointer_cast<KPRFTheaterModeAlertViewController>(stage.controller->presentedViewController());
    ASSERT_TRUE(confirmation);
    // The arguments are the button and the event type. (3, 2) fails on the button and (1, 1) on
    // the event type, so both leave the screen up; (1, 2) is accepted and acts as a cancel,
    // without touching the model.
    EXPECT_FALSE(confirmation->theaterModeViewController()->handleButton(3, 2));
    EXPECT_FALSE(confirmation->theaterModeViewController()->handleButton(1, 1));
    EXPECT_TRUE(confirmation->theaterModeViewController()->handleButton(1, 2));
    watch.settle();
    EXPECT_FALSE(stage.controller->presentedViewController());
    EXPECT_FALSE(stage.controller->theaterModeModel()->isTheaterModeEnabled());
    EXPECT_FALSE(stage.view().isStatusAnimating());

    stage.controller->theaterModeButtonWasPressed();
    ASSERT_TRUE(stage.controller->presentedViewController()) << "not confirmed: asked again";
    // The confirmation has to go during the disappearance itself: no settling stands between this
    // line and the check.
    stage.window->setHidden(true);
    EXPECT_FALSE(stage.controller->presentedViewController());
    stage.window->makeKeyAndVisible();
    EXPECT_FALSE(stage.controller->presentedViewController()) << "not shown again on the next appearance";
}

TEST(GlanceController, StoreDemonstrationShowsItsOwnBattery)
{
    QuickpaneTestWatch::Options options;
    options.storeDemo = true;
    QuickpaneTestWatch watch(options);
    GlanceStage stage(watch);
    // 87% belongs to the demonstration; the ordinary watch shows 78%, as the battery button test
    // expects.
    EXPECT_EQ(stage.view().batteryButton()->titleForState(ui::ControlState::Normal).value_or(""), "87%");
    // If this change got through, the title would read 20%.
    ui::Device::current()->setBattery(0.2f, true);
    watch.settle();
    EXPECT_EQ(stage.view().batteryButton()->titleForState(ui::ControlState::Normal).value_or(""), "87%");
    EXPECT_EQ(stage.view().batteryState(), 1);
}

TEST(GlanceController, BatteryButtonAsksTheBatteryAlert)
{
    QuickpaneTestWatch watch;
    GlanceStage stage(watch);
    int heard = 0;
    // The closure holds a reference to the local counter, so the observer must be removed before
    // the test returns; the default center lives on.
    auto token = core::NotificationCenter::defaultCenter()->addObserver(
        "KPRFCellhubLaunchNotification", {}, {}, [&](const core::Notification& n) {
            EXPECT_FALSE(n.object);
            ++heard;
        });
    // Delivery is expected within the press, as the count is read without settling first.
    stage.controller->batteryButtonWasPressed();
    EXPECT_EQ(heard, 1);
    core::NotificationCenter::defaultCenter()->removeObserver(token);
    EXPECT_EQ(stage.view().batteryButton()->titleForState(ui::ControlState::Normal).value_or(""), "78%");
}

TEST(GlanceController, LockAndWaterLock)
{
    QuickpaneTestWatch watch;
    GlanceStage stage(watch);
    stage.controller->lockButtonWasPressed();
    EXPECT_TRUE(ProfileConnection::sharedConnection()->isDeviceLocked());
    stage.controller->waterLockButtonWasPressed();
    EXPECT_TRUE(MRLSWaterLock::isWaterLockOn());
    EXPECT_EQ(MRLSNavigationService::sharedService()->currentLocation(), 0u);
    EXPECT_EQ(stage.pushedKeys(), (std::vector<std::string>{TY_KEY_LOCK_BUTTON_PRESSED, TY_KEY_PRESENT_WATERLOCK_FROM_QD}));
}

TEST(GlanceController, ScreenRecordingsEachGetTheirOwnFileAndAFailedStartSavesNothing)
{
    QuickpaneTestWatch::Options options;
    options.internalInstall = true;
    options.encoder = true;
    QuickpaneTestWatch watch(options);
    GlanceStage stage(watch);
    auto waitStarted = [&] {
        for (int i = 0; i < 2000000; ++i) {
            watch.time.advance(0);
            if (!stage.controller->screenRecordingSession() || !stage.controller->screenRecordingSession()->isRunning())
                break;
            std::this_thread::yield();
            if (i > 1000)
                break;
        }
    };
    stage.controller->_startScreenCapture();
    // Copied before the second start, which gives the controller another name.
    std::string first = stage.controller->screenRecordingFileName();
    waitStarted();
    // Yielding lets other threads run and advance(0) runs what they handed to the main queue; the
    // fixed number of rounds bounds the wait.
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
        watch.time.advance(0);
    }
    stage.controller->_stopScreenCapture();
    ASSERT_TRUE(std::dynamic_pointer_cast<KPRFActionSheetController>(stage.controller->presentedViewController()));
    stage.controller->dismissViewController(false);
    // A missing file counts as 0 bytes, so it fails here just as an empty one does.
    EXPECT_GT(core::WatchFileSystem::fileSize(first).value_or(0), 0u);

    stage.controller->_startScreenCapture();
    std::string second = stage.controller->screenRecordingFileName();
    EXPECT_NE(first, second) << "two recordings in one second do not share a file";

    // Another screen session runs: the start fails, the button stays, the stop shows no sheet.
    VuroVirtualDisplaySession::resetForTesting();
    std::shared_ptr<VuroVirtualDisplaySession> other;
    core::Dictionary options2{{kVuroSessionOptionSinkType, "filewriter"}, {kVuroSessionOptionDestination, "/tmp/x"}};
    VuroVirtualDisplaySessionRemoteCreate(options2, &other);
    other->start(options2, {});
    // The second recording is still the controller's own. It is stopped and its sheet cleared
    // before the failing start, or the last check could find this sheet instead.
    stage.controller->_stopScreenCapture();
    stage.controller->dismissViewController(false);
    stage.controller->_startScreenCapture();
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
        watch.time.advance(0);
    }
    stage.controller->_stopScreenCapture();
    EXPECT_FALSE(stage.controller->presentedViewController()) << "a recording that never started saved nothing";
}

TEST(GlanceController, ATraceCompletionForgetsOnlyItsOwnSession)
{
    QuickpaneTestWatch::Options options;
    options.internalInstall = true;
    QuickpaneTestWatch watch(options);
    GlanceStage stage(watch);
    stage.controller->_stopKolvu();   // "No trace to stop!"
    stage.controller->_startKolvu();
    // Holding the first session keeps it alive and its alerts countable after the controller has
    // moved on to the second.
    auto first = stage.controller->traceSession();
    stage.controller->_stopKolvu();
    // The first trace has been told to stop, but its completion may still be on the way. When it
    // arrives, the controller must compare it with the session it now holds, or it would forget
    // the second one.
    stage.controller->_startKolvu();   // replaces the reference without stopping
    auto second = stage.controller->traceSession();
    ASSERT_NE(first, second);
    // Ends at the first alert or after 1000 rounds, so a completion that never comes fails the
    // count below instead of hanging.
    for (int i = 0; i < 1000 && first->completedAlertCount() == 0; ++i) {
        watch.time.advance(0);
        std::this_thread::yield();
    }
    // Further rounds give a repeated alert, or a wrongly cleared reference, time to show before
    // the checks.
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::yield();
        watch.time.advance(0);
    }
    EXPECT_EQ(first->completedAlertCount(), 1u);
    EXPECT_EQ(stage.controller->traceSession(), second) << "the running trace is kept";
}
