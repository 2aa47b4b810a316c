/*
 * Checks the route picker from the outside: a stage with a window, a route table and a simulated
 * clock presents the picker, taps a row by its title and moves time forward. The outcome is then
 * read from what is on screen, from the dismissal count and from the picker's own state. A test
 * creates the watch before the stage, so the stage is destroyed first, while the clock still
 * exists. The route table is shared by the process, so a test installs its own before it creates
 * the manager.
 */
#include <UI/Window.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <gtest/gtest.h>
#include <thread>
#include <quicksettings/KPRFActionSheetMessageView.h>
#include <quicksettings/KPRFBeamoraActionController.h>
#include <quicksettings/testing/QuickpaneTestWatch.h>

namespace {

// Builds a route whose pick outcome is scripted. A speaker gets the fourth constructor argument
// and no Bluetooth value, while another route gets the reverse, so a test route is one kind or the
// other. By default the outcome arrives after one second of simulated time.
std::shared_ptr<KMCVirtualAudioRoute> route(std::string id, std::optional<std::string> name, KMCRoutePickOutcome outcome,
                                            double delay = 1, bool speaker = false,
                                            std::optional<std::string> bluetooth = std::string("bt"))
{
    auto r = std::make_shared<KMCVirtualAudioRoute>(std::move(id), std::move(name), speaker,
                                                    speaker ? std::optional<std::string>("Speaker") : std::nullopt,
                                                    speaker ? std::nullopt : bluetooth);
    r->setPickBehaviour(outcome, delay);
    return r;
}

// Counts finished dismissals instead of keeping a flag, so a test can tell one close from two.
struct DismissRecorder : ZUICActionSheetControllerDelegate {
    int dismissed = 0;
    void actionSheetControllerDidDismissWithActionAtIndexPath(ZUICActionSheetController&,
                                                              std::optional<ui::IndexPath>) override
    {
        ++dismissed;
    }
};

// A glance screen presenting the picker over a window, as the glance controller does.
struct PickerStage {
    explicit PickerStage(std::vector<std::shared_ptr<KMCVirtualAudioRoute>> routes)
    {
        // The speaker goes in at the front and is also passed as the picked route. A test's first
        // own route is therefore row 1 of the sheet, and an empty list still leaves one row to
        // tap.
        auto speaker = route("speaker", std::string("Watch"), KMCRoutePickOutcome::Connect, 1, true);
        routes.insert(routes.begin(), speaker);
        KMCAudioRouteTable::setShared(KMCAudioRouteTable::withRoutes(routes, speaker));
        manager = KMCAudioRoutingManager::create();
        manager->setSpeakerRouteEnabled(true);
        manager->beginObservingAudioRoutes();
        window = ui::Window::createOnMainScreen();
        presenter = std::make_shared<ui::ViewController>();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
        picker = KPRFBeamoraActionController::controllerWithAudioRoutingManager(manager);
        recorder = std::make_shared<DismissRecorder>();
        // The recorder is set before presenting, so it is in place for a dismissal however early
        // it comes.
        picker->setDelegate(recorder);
        presenter->presentViewController(picker, true);
    }
    bool tap(const std::string& title) { return picker->selectActionWithTitle(title); }
    std::shared_ptr<ZUICAlertSheetController> failureAlert() const
    {
        // The alert is looked for on top of the picker, not in its place, so an alert and an open
        // picker can both be seen at once. The cast gives null when nothing, or something other
        // than an alert, is presented.
        return std::dynamic_pointer_cast<ZUICAlertSheetController>(picker->presentedViewController());
    }
    bool pickerShown() const { return presenter->presentedViewController() == picker; }

    std::shared_ptr<KMCAudioRoutingManager> manager;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<KPRFBeamoraActionController> picker;
    std::shared_ptr<DismissRecorder> recorder;
};

}

TEST(RoutePicker, APickThatConnectsClosesTheSheet)
{
    QuickpaneTestWatch watch;
    // The two-second delay leaves time to look at the sheet while the pick is still running.
    PickerStage stage({route("buds", std::string("Buds"), KMCRoutePickOutcome::Connect, 2)});
    ASSERT_TRUE(stage.tap("Buds"));
    EXPECT_TRUE(stage.picker->currentlySelectingLocalRoute());
    EXPECT_TRUE(stage.picker->isPickTimeoutRunning());
    ASSERT_EQ(stage.picker->groups().front()->actions().size(), 2u);
    // Row 0 is the speaker, so row 1 is the tapped route, and its spinner must already run before
    // time moves.
    EXPECT_TRUE(stage.picker->groups().front()->actions()[1]->isLoading());
    watch.time.advance(2);
    EXPECT_FALSE(stage.pickerShown());
    EXPECT_EQ(stage.recorder->dismissed, 1);
    EXPECT_FALSE(stage.picker->isPickTimeoutRunning());
    // This brings the clock to 22 seconds, well past the 15-second limit counted from the tap, so
    // a timer left running would have fired by now.
    watch.time.advance(20);
    EXPECT_FALSE(stage.failureAlert()) << "a closed picker shows no late failure";
}

TEST(RoutePicker, FailuresShowTheAlertAndLeaveTheListOpen)
{
    struct Case {
        const char* name;
        KMCRoutePickOutcome outcome;
        double wait;
        std::optional<std::string> routeName;
        const char* message;
    };
    const Case cases[] = {
        {"fails", KMCRoutePickOutcome::Fail, 1, std::string("Buds"), "Make sure \u201c" "Buds\u201d is turned on and in range."},
        {"silent for 15 s", KMCRoutePickOutcome::Silent, 15, std::string("Buds"),
         "Make sure \u201c" "Buds\u201d is turned on and in range."},
        {"no name", KMCRoutePickOutcome::Fail, 1, std::nullopt, "Watch can't connect to this Beamora device."},
    };
    // Each case gets a fresh clock and stage, so neither elapsed time nor an earlier alert carries
    // over.
    for (const auto& c : cases) {
        QuickpaneTestWatch watch;
        PickerStage stage({route("buds", c.routeName, c.outcome)});
        ASSERT_TRUE(stage.tap(c.routeName.value_or(""))) << c.name;
        // The two steps bracket the deadline. For the silent route they stop at 14.99 seconds,
        // where no alert may show, and at 15.01, where it must; for a failing route the stops are
        // 0.99 and 1.01.
        watch.time.advance(c.wait - 0.01);
        EXPECT_FALSE(stage.failureAlert()) << c.name;
        watch.time.advance(0.02);
        auto alert = stage.failureAlert();
        ASSERT_TRUE(alert) << c.name;
        EXPECT_EQ(alert->title(), "Connection Failed") << c.name;
        EXPECT_EQ(alert->message().value_or(""), c.message) << c.name;
        EXPECT_TRUE(stage.pickerShown()) << c.name;
        // A failure has to clear the running pick as well as the spinners, which leaves the open
        // list ready for another try.
        EXPECT_FALSE(stage.picker->currentlySelectingLocalRoute()) << c.name;
        for (const auto& action : stage.picker->groups().front()->actions())
            EXPECT_FALSE(action->isLoading()) << c.name;
    }
}

TEST(RoutePicker, TappingTheSameRouteTwiceOrAnotherOne)
{
    QuickpaneTestWatch watch;
    PickerStage stage({route("a", std::string("A"), KMCRoutePickOutcome::Silent),
                       route("b", std::string("B"), KMCRoutePickOutcome::Silent)});
    // Neither route ever answers, so the timeout alone can end a pick here. A is tapped at 0
    // seconds and again at 10, and B is tapped at 10.
    stage.tap("A");
    watch.time.advance(10);
    stage.tap("A");
    EXPECT_EQ(KMCAudioRouteTable::shared()->pickRequests().size(), 1u) << "the running pick is left alone";
    stage.tap("B");
    // The clock now reads 20, past A's limit of 15 but before B's limit of 25. The next step goes
    // to 25.1, and the alert must name B.
    watch.time.advance(10);
    EXPECT_FALSE(stage.failureAlert()) << "B restarted the 15 seconds";
    watch.time.advance(5.1);
    ASSERT_TRUE(stage.failureAlert());
    EXPECT_EQ(stage.failureAlert()->message().value_or(""), "Make sure \u201c" "B\u201d is turned on and in range.");
}

TEST(RoutePicker, ThePickedRouteClosesAndAVanishedRouteFailsAtOnce)
{
    {
        // The inner scope destroys this watch and stage before the second pair is created, so two
        // simulated watches never exist together.
        QuickpaneTestWatch watch;
        PickerStage stage({});
        stage.tap("Watch");   // the picked speaker, nothing in progress
        EXPECT_FALSE(stage.pickerShown());
    }
    QuickpaneTestWatch watch;
    PickerStage stage({route("buds", std::string("Buds"), KMCRoutePickOutcome::Silent)});
    stage.tap("Buds");
    // No time is advanced after the removal, so the alert has to come from the route change itself
    // and not from the timeout.
    KMCAudioRouteTable::shared()->removeRoute("buds");
    EXPECT_TRUE(stage.failureAlert());
}

TEST(RoutePicker, WithoutRoutesItOffersTheBluetoothSettings)
{
    QuickpaneTestWatch watch;
    // The stage cannot be used here because it adds a speaker route. This table has no routes and
    // no picked one, which is the state that brings up the message and the settings row.
    KMCAudioRouteTable::setShared(KMCAudioRouteTable::withRoutes({}, nullptr));
    auto manager = KMCAudioRoutingManager::create();
    auto window = ui::Window::createOnMainScreen();
    auto presenter = std::make_shared<ui::ViewController>();
    window->setRootViewController(presenter);
    window->makeKeyAndVisible();
    auto picker = KPRFBeamoraActionController::controllerWithAudioRoutingManager(manager);
    presenter->presentViewController(picker, true);
    ASSERT_EQ(picker->groups().size(), 1u);
    auto header = std::dynamic_pointer_cast<KPRFActionSheetMessageView>(picker->groups().front()->headerView());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->message(), "Pair a Bluetooth headset to listen to music on your Watch.");
    ASSERT_TRUE(picker->selectActionWithTitle("Settings"));
    EXPECT_FALSE(presenter->presentedViewController());
    // The settings page is opened from a worker of the global queue.
    for (int i = 0; i < 5000000 && SensitiveURL::openedURLs().empty(); ++i)
        std::this_thread::yield();
    // The wait above is bounded, so if no page is opened this comparison fails against an empty
    // list instead of hanging the test.
    EXPECT_EQ(SensitiveURL::openedURLs(), std::vector<std::string>{"settings:root=Bluetooth"});
}
