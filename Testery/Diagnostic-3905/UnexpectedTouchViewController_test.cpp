/*
 * Drives UnexpectedTouchViewController through whole runs under a virtual clock, with fake power
 * answers, a fake temperature sensor and injected touches. A harness installs these as shared
 * state, starts the controller, shows it in a window and clears the shared state afterwards. The
 * tests then advance time to points just before and after an expected change, and read the result,
 * the recorded views or the layout. Since time moves only when a test advances it, a ten-minute
 * run needs no real waiting.
 */
#include <Core/NotificationCenter.h>
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <Hardware/DeviceAnswers.h>
#include <Testery/Common/testing/DAHIDTestWatch.h>
#include <Testery/Diagnostic-3905/UnexpectedTouchViewController.h>
#include <UI/ResourceBundle.h>
#include <UI/Screen.h>
#include <UI/TouchInjector.h>
#include <UI/Window.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// These two must match the "touchColor" and "fadeColor" strings in the harness's parameters.
const ui::Color kTouch{1, 0, 0, 1};
const ui::Color kFade{0, 0, 1, 1};

std::shared_ptr<hw::HIDService> temperatureSensor(uint64_t id, int64_t location, double celsius)
{
    auto service = hw::HIDService::create(
        {{"PrimaryUsagePage", int64_t{0xFF00}}, {"PrimaryUsage", int64_t{5}}, {"LocationID", location}}, id);
    // The event is set in advance, so the sensor has a reading when the controller asks at the end
    // of a run.
    service->setCurrentEvent(hw::HIDEvent::create(hw::kHIDEventTypeTemperature, {celsius}));
    return service;
}

// One unexpected touch test on a watch with a battery sensor, its power answers and the extension's texts,
// under the virtual clock, shown in a window that takes touches.
class UnexpectedTouchHarness {
public:
    // Declared first, so it is constructed before the other members and destroyed after them; the
    // controller's timers run on this clock.
    core::VirtualTime time;
    DAHIDTestWatch watch{{temperatureSensor(1, 0x54424154, 31.5)}};
    std::shared_ptr<hw::DeviceAnswers> answers = hw::DeviceAnswers::create();
    std::shared_ptr<UnexpectedTouchViewController> test = std::make_shared<UnexpectedTouchViewController>();
    std::shared_ptr<ui::Window> window;
    std::unique_ptr<ui::TouchInjector> touches;

    explicit UnexpectedTouchHarness(bool powerConnected = true, bool charging = true)
    {
        // The defaults describe a connected, charging watch. A test changes the answers after
        // construction but before run, because start reads the power state.
        answers->setAnswer("ExternalPowerSourceConnected", powerConnected);
        answers->setAnswer("BatteryIsCharging", charging);
        answers->setAnswer("BatteryCurrentCapacity", int64_t{80});
        hw::DeviceAnswers::setShared(answers);
        // Drops a device left by an earlier test, once the new answers are in place.
        ui::Device::resetCurrentForTesting();
        // The expected texts come from the resource files, so without this variable the tests must
        // be started from the source root.
        const char* source = std::getenv("ORRIN_SOURCE_DIR");
        ui::ResourceBundle::setMainBundle(std::make_shared<ui::ResourceBundle>(
            std::string(source ? source : ".") + "/Testery/Diagnostic-3905/Resources"));
    }
    ~UnexpectedTouchHarness()
    {
        // Teardown comes first, while the window, the device and the answers it may still use
        // exist. The shared objects are cleared after it so that the next test does not inherit
        // them.
        test->teardown();
        touches.reset();
        window.reset();
        ui::ResourceBundle::setMainBundle({});
        ui::Device::resetCurrentForTesting();
        hw::DeviceAnswers::setShared({});
    }

    static core::Dictionary parameters(int64_t minutes, core::Dictionary touchMap = {}, bool powerRequired = false)
    {
        return {{"connectedToPowerRequired", powerRequired},
                {"fadeColor", "#0000FF"},
                {"touchColor", "#FF0000"},
                {"minutesToRun", minutes},
                {"touchMap", touchMap}};
    }
    // Set-up, start and the window on screen, as the host runs a test.
    void run(const core::Dictionary& parameters)
    {
        auto inputs = std::make_shared<UnexpectedTouchInputs>();
        // A failure here leaves run, not the test that called it, which then goes on without a
        // started controller.
        ASSERT_TRUE(inputs->validateAndInitializeParameters(parameters));
        test->setupWithInputs(inputs, nullptr);
        // Starting before the window exists means the views are already built when the first
        // layout pass asks for constraints.
        test->start();
        window = ui::Window::createOnMainScreen();
        window->setRootViewController(test);
        window->makeKeyAndVisible();
        // Settles the frames, so that touches and frame checks straight after run see the final
        // layout.
        window->layoutIfNeeded();
        touches = std::make_unique<ui::TouchInjector>(window);
    }
    void tick(int seconds = 1)
    {
        for (int i = 0; i < seconds; ++i)
            time.advance(1);
    }
    // The fallback is a value the controller does not use, so an unfinished test cannot pass for
    // one that ended with 0, 1 or -2.
    int64_t status() const { return test->result()->statusCode().value_or(-424242); }
    core::Dictionary data() const { return test->result()->data(); }
    core::Array touchesFound() const
    {
        const auto* found = data().find("touchesFound");
        return found && found->isArray() ? *found->ifArray() : core::Array{};
    }
    // The index must be below the number of touches found; there is no check here.
    core::Dictionary touchFound(size_t i) const { return *touchesFound()[i].ifDictionary(); }
    std::string text() const { return test->progressLabel()->text(); }
};

// In pixels, as in the touch map; at the 2x scale the resulting view has half these numbers in
// points.
core::Dictionary region(double x, double y, double width, double height)
{
    return {{"xPos", x}, {"yPos", y}, {"width", width}, {"height", height}};
}

}

TEST(UnexpectedTouch, TheTextCountsTheMinutesDownOverATenMinuteRun)
{
    UnexpectedTouchHarness h;
    h.run(UnexpectedTouchHarness::parameters(10));
    struct Step {
        int tick;   // the tick count to reach
        const char* text;
        int percent;
    };
    // The rows pair the ticks on each side of a change: at 539 the text is still "2 minutes",
    // since 539 / 60 is 8, and at 540 it is 9, leaving one minute and the singular text.
    const Step steps[] = {
        {0, "10 minutes remaining", 1},
        {1, "10 minutes remaining", 1},   // 100 x 1 / 600 is below 1: raised to 1
        {9, "10 minutes remaining", 1},
        {12, "10 minutes remaining", 2},
        {59, "10 minutes remaining", 9},
        {60, "9 minutes remaining", 10},
        {480, "2 minutes remaining", 80},
        {539, "2 minutes remaining", 89},
        {540, "1 minute remaining", 90},
        {599, "1 minute remaining", 99},
        {600, "Test completed", 100},
    };
    int ticked = 0;
    for (const auto& step : steps) {
        // Advances by the difference from the previous row, so the rows must be in rising order.
        h.tick(step.tick - ticked);
        ticked = step.tick;
        EXPECT_EQ(h.test->secondsTicked(), step.tick);
        EXPECT_EQ(h.text(), step.text) << step.tick;
        EXPECT_EQ(h.test->progressActivityView()->percentComplete(), step.percent) << step.tick;
        EXPECT_FALSE(h.test->isFinished()) << step.tick;
    }
    // 0.49 s and then 0.02 s more enclose the half second between the last tick and the end.
    h.time.advance(0.49);
    EXPECT_FALSE(h.test->isFinished());
    h.time.advance(0.02);
    EXPECT_TRUE(h.test->isFinished());
    EXPECT_EQ(h.status(), 0);
    h.tick(3);
    EXPECT_EQ(h.test->secondsTicked(), 600) << "no tick after the end";
}

TEST(UnexpectedTouch, AOneMinuteRunLeftAloneEndsWithZeroAndTheWatchsValues)
{
    // Connected but not charging: with different values, the two answers cannot be swapped in the
    // result unnoticed.
    UnexpectedTouchHarness h(true, false);
    h.run(UnexpectedTouchHarness::parameters(1, {{"r", region(0, 0, 100, 100)}}));
    EXPECT_EQ(h.text(), "1 minute remaining");
    EXPECT_EQ(h.test->doNotDisturbLabel()->text(), "Do not touch the watch");
    // The end is due at 60 ticks plus half a second, 60.5 s, so 60.49 s is just short of it.
    h.time.advance(60.49);
    EXPECT_FALSE(h.test->isFinished());
    h.time.advance(0.02);
    ASSERT_TRUE(h.test->isFinished());
    EXPECT_EQ(h.status(), 0);
    // Compares the order of the keys as well as their names.
    EXPECT_EQ(h.data().keys(), (std::vector<std::string>{"displayResX", "displayResY", "touchesFound", "isCharging",
                                                         "isPluggedIntoPower", "temperatureData"}));
    EXPECT_EQ(h.data().find("displayResX")->doubleValue(), ui::Screen::kRegularSize.width);
    EXPECT_EQ(h.data().find("displayResY")->doubleValue(), ui::Screen::kRegularSize.height);
    EXPECT_TRUE(h.touchesFound().empty());
    EXPECT_EQ(*h.data().find("isCharging"), core::Value(false));
    EXPECT_EQ(*h.data().find("isPluggedIntoPower"), core::Value(true));
    EXPECT_EQ(h.data().find("temperatureData")->ifDictionary()->find("TBAT")->doubleValue(), 31.5);
}

TEST(UnexpectedTouch, MissingPowerAnswersAreReportedAsNull)
{
    UnexpectedTouchHarness h;
    h.answers->removeAnswer("BatteryIsCharging");
    h.answers->removeAnswer("ExternalPowerSourceConnected");
    // Power is not required here, so the missing answers do not fail the run and reach the result
    // as null.
    h.run(UnexpectedTouchHarness::parameters(1));
    h.time.advance(61);
    EXPECT_EQ(h.status(), 0);
    EXPECT_TRUE(h.data().find("isCharging")->isNull());
    EXPECT_TRUE(h.data().find("isPluggedIntoPower")->isNull());
}

TEST(UnexpectedTouch, EachTouchRecordsTheViewUnderIt)
{
    // Regions in pixels of the 2x screen: (20, 40) 100 x 60 pixels is (10, 20) 50 x 30 points.
    struct Case {
        const char* what;
        core::Dictionary touchMap;
        ui::Point point;
        ui::Rect recorded;   // frame of the view recorded, in points
    };
    const ui::Rect root{0, 0, ui::Screen::kRegularSize.width, ui::Screen::kRegularSize.height};
    // A region's right edge is outside it: 10 + 50 = 60, and x = 60 hits the root. In the overlap
    // row, (25, 25) lies in both regions and the one added later wins. In the last row the point
    // is on the instruction label, which lets the touch through.
    const Case cases[] = {
        {"in a region", {{"r", region(20, 40, 100, 60)}}, {30, 30}, {10, 20, 50, 30}},
        {"outside every region", {{"r", region(20, 40, 100, 60)}}, {150, 200}, root},
        {"an empty map", {}, {30, 30}, root},
        {"on the right edge of a region (outside it)", {{"r", region(20, 40, 100, 60)}}, {60, 30}, root},
        {"the later of two overlapping regions", {{"a", region(0, 0, 200, 200)}, {"b", region(40, 40, 40, 40)}},
         {25, 25}, {20, 20, 20, 20}},
        {"a region under the instruction text", {{"r", region(0, 0, 368, 120)}}, {92, 40}, {0, 0, 184, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnexpectedTouchHarness h;
        h.run(UnexpectedTouchHarness::parameters(1, c.touchMap));
        // Held for 0.1 s, the tap yields a landing and a lifting record 100 ms apart, hence the
        // two entries and the timestamp difference checked below.
        h.touches->tap(c.point, 0.1);
        h.time.advance(0.2);
        ASSERT_EQ(h.test->hitPixels().size(), 2u);
        EXPECT_EQ(h.test->hitPixels()[0], h.test->hitPixels()[1]);
        EXPECT_EQ(h.test->hitPixels()[0]->frame(), c.recorded);
        // Long enough to pass the end at 60.5 s.
        h.time.advance(61);
        ASSERT_TRUE(h.test->isFinished());
        EXPECT_EQ(h.status(), 1);
        ASSERT_EQ(h.touchesFound().size(), 2u);
        auto first = h.touchFound(0);
        EXPECT_EQ(first.keys(),
                  (std::vector<std::string>{"xPos", "yPos", "width", "height", "timestamp", "touchEvent"}));
        EXPECT_EQ(first.find("xPos")->doubleValue(), c.recorded.x());
        EXPECT_EQ(first.find("yPos")->doubleValue(), c.recorded.y());
        EXPECT_EQ(first.find("width")->doubleValue(), c.recorded.width());
        EXPECT_EQ(first.find("height")->doubleValue(), c.recorded.height());
        EXPECT_EQ(first.find("touchEvent")->stringValue(), "touchesBegan");
        EXPECT_EQ(h.touchFound(1).find("touchEvent")->stringValue(), "touchesEnded");
        EXPECT_EQ(h.touchFound(1).find("timestamp")->integerValue() - first.find("timestamp")->integerValue(), 100);
    }
}

TEST(UnexpectedTouch, AFingerThatLandsMovesAndLiftsInOneRegionAddsEachPhase)
{
    UnexpectedTouchHarness h;
    h.run(UnexpectedTouchHarness::parameters(1, {{"r", region(0, 200, 200, 200)}}));
    // The region covers x from 0 to 100 and y from 100 to 200 in points, so the whole path stays
    // inside it. Three moves between landing and lifting make five records.
    h.touches->drag({10, 110}, {80, 180}, 0.5, 3);
    h.time.advance(0.6);
    auto regionView = h.test->regionViews().at(0);
    EXPECT_EQ(h.test->touchEvents(),
              (std::vector<std::string>{"touchesBegan", "touchesMoved", "touchesMoved", "touchesMoved", "touchesEnded"}));
    for (const auto& hit : h.test->hitPixels())
        EXPECT_EQ(hit, regionView);
}

TEST(UnexpectedTouch, ATouchedViewTakesTheTouchColourAndFadesAgainOnEachTouch)
{
    UnexpectedTouchHarness h;
    h.run(UnexpectedTouchHarness::parameters(1));
    auto root = h.test->view();
    // Reads the colour on screen during the animation; the view's own backgroundColor already
    // holds the fade's target value by then.
    auto shown = [&] { return root->layer()->presentationLayer()->backgroundColor(); };
    h.touches->tap({150, 200}, 0.01);
    // Lifting the finger restarts the fade at about 0.01 s, so the touch colour should hold until
    // about 0.51 s. At 1.3 s the two-second fade is still under way.
    h.time.advance(0.3);
    EXPECT_EQ(shown(), kTouch) << "the fade waits half a second";
    h.time.advance(1.0);
    EXPECT_NE(shown(), kTouch);
    EXPECT_NE(shown(), kFade) << "still fading";
    h.touches->tap({150, 200}, 0.01);   // starts the highlight over
    h.time.advance(0.3);
    EXPECT_EQ(shown(), kTouch);
    // 2.6 s after the second tap, just past the 0.01 + 0.5 + 2 s its fade needs.
    h.time.advance(2.3);
    EXPECT_EQ(shown(), kFade);
    EXPECT_EQ(root->backgroundColor(), kFade) << "and stays";
    // Two taps, each with a landing and a lifting record.
    EXPECT_EQ(h.test->hitPixels().size(), 4u);
}

TEST(UnexpectedTouch, PowerTable)
{
    enum class Change { None, Unplug, Charging, Full, UnknownState };
    struct Case {
        const char* what;
        bool required;
        std::optional<bool> connectedAtStart;   // none: no answer
        Change change;                          // 10 s into the run
        int64_t status;
        int ticks;                              // ticks before the end
    };
    // Status and tick count together tell how a run ended: -2 with 0 ticks failed inside start, -2
    // with 10 failed at the battery change, and 0 with 60 ran to completion. The last row makes
    // the same change without requiring power and must not fail.
    const Case cases[] = {
        {"unplugged at start", true, false, Change::None, -2, 0},
        {"no power answer at start", true, std::nullopt, Change::None, -2, 0},
        {"unplugged during the run", true, true, Change::Unplug, -2, 10},
        {"the state becomes unknown", true, true, Change::UnknownState, -2, 10},
        {"charging during the run", true, true, Change::Charging, 0, 60},
        {"full during the run", true, true, Change::Full, 0, 60},
        {"power not required, unplugged", false, false, Change::Unplug, 0, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UnexpectedTouchHarness h;
        // Replaces the harness's default of a connected watch before start reads it.
        if (c.connectedAtStart)
            h.answers->setAnswer("ExternalPowerSourceConnected", *c.connectedAtStart);
        else
            h.answers->removeAnswer("ExternalPowerSourceConnected");
        h.run(UnexpectedTouchHarness::parameters(1, {}, c.required));
        auto device = ui::Device::current();
        // These runs ended in start, so there is no later battery change to make.
        if (c.ticks == 0) {
            EXPECT_TRUE(h.test->isFinished()) << "without waiting for a tick";
        } else {
            EXPECT_EQ(device->isBatteryMonitoringEnabled(), c.required) << "the battery is read only when needed";
            // The extra 0.01 s puts the change just after the tenth tick, so the expected count is
            // not in doubt.
            h.time.advance(10.01);
            switch (c.change) {
            case Change::None: break;
            case Change::Unplug: device->setBattery(0.5f, false); break;
            case Change::Charging: device->setBattery(0.5f, true); break;
            case Change::Full: device->setBattery(1.0f, true); break;
            case Change::UnknownState:
                // With monitoring off the state reads as unknown. The notification is posted by
                // hand so that the controller looks at it.
                device->setBatteryMonitoringEnabled(false);
                core::NotificationCenter::defaultCenter()->post(ui::DeviceBatteryStateDidChangeNotification, device);
                break;
            }
            // Far short of the next tick, so an end seen here comes from the battery change and
            // not from the timer.
            h.time.advance(0.01);
            EXPECT_EQ(h.test->isFinished(), c.status == -2) << "at once on power lost";
            // Brings the total to 60.52 s, just past the normal end at 60.5 s.
            h.time.advance(50.5);
        }
        ASSERT_TRUE(h.test->isFinished());
        EXPECT_EQ(h.status(), c.status);
        if (c.status == -2) {
            EXPECT_TRUE(h.data().empty());
        }
        // Holds for both kinds of run: monitoring was either switched off by the clean-up or not
        // switched on at all.
        EXPECT_FALSE(device->isBatteryMonitoringEnabled());
        EXPECT_EQ(h.test->secondsTicked(), c.ticks);
    }
}

TEST(UnexpectedTouch, NothingIsRecordedOrTickedOnceEnded)
{
    UnexpectedTouchHarness h;
    h.run(UnexpectedTouchHarness::parameters(1, {}, true));
    h.time.advance(5);
    // Ends the test with -2 after five ticks, leaving the window up so that the tap below still
    // has a target.
    ui::Device::current()->setBattery(0.4f, false);
    h.time.advance(0.01);
    ASSERT_EQ(h.status(), -2);
    h.touches->tap({50, 50}, 0.01);
    // Longer than the rest of the run, so a timer still active would have raised the tick count or
    // replaced the status.
    h.time.advance(70);
    EXPECT_TRUE(h.test->hitPixels().empty());
    EXPECT_EQ(h.test->secondsTicked(), 5);
    EXPECT_EQ(h.status(), -2);
    EXPECT_TRUE(h.data().empty());
}

TEST(UnexpectedTouch, TeardownMidRunStopsTheClockAndLeavesNoResult)
{
    UnexpectedTouchHarness h;
    h.run(UnexpectedTouchHarness::parameters(1, {}, true));
    h.time.advance(3);
    h.test->teardown();
    h.time.advance(70);
    EXPECT_EQ(h.test->secondsTicked(), 3);
    // Teardown stops a run without ending it, so no status appears.
    EXPECT_FALSE(h.test->isFinished());
    EXPECT_FALSE(ui::Device::current()->isBatteryMonitoringEnabled());
    // Clean-up has turned monitoring off. Turning it on again makes the unplugging observable, so
    // the missing status shows that the controller's observer is gone.
    ui::Device::current()->setBatteryMonitoringEnabled(true);
    ui::Device::current()->setBattery(0.4f, false);
    h.time.advance(0.1);
    EXPECT_FALSE(h.test->result()->statusCode()) << "no longer observing the battery";
}

TEST(UnexpectedTouch, TheScreenIsLaidOutOnBothWatchSizes)
{
    struct Case {
        ui::Size size;
        bool compact;
        double instructionTop, margin;
    };
    // Repeats the numbers of the two layouts in the controller, which have to be changed together
    // with these.
    const Case cases[] = {{ui::Screen::kRegularSize, false, 27.375, 20}, {ui::Screen::kCompactSize, true, 21.875, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.compact ? "compact" : "regular");
        // The screen and the variant are set before the harness is built, since setupView reads
        // the scale and chooses the layout during run.
        ui::Screen::setMainScreen(std::make_shared<ui::Screen>(c.size, 2));
        CWDeviceVariant::setVariantForTesting(c.compact ? 0 : 1);
        UnexpectedTouchHarness h;
        h.run(UnexpectedTouchHarness::parameters(2, {{"r", region(0, 0, 64, 32)}}));
        EXPECT_EQ(h.text(), "2 minutes remaining");
        auto ring = h.test->progressActivityView()->frame();
        auto progress = h.test->progressLabel()->frame();
        auto instruction = h.test->doNotDisturbLabel()->frame();
        EXPECT_DOUBLE_EQ(ring.x() + ring.width() / 2, c.size.width / 2);
        EXPECT_DOUBLE_EQ(ring.y() + ring.height() / 2, c.size.height / 2);
        EXPECT_GT(ring.width(), 0);
        EXPECT_DOUBLE_EQ(instruction.x(), c.margin);
        // The label spans the screen between its margins: on the regular size, the width less 2 x
        // 20.
        EXPECT_DOUBLE_EQ(instruction.width(), c.size.width - 2 * c.margin);
        EXPECT_DOUBLE_EQ(instruction.y(), c.instructionTop);
        EXPECT_DOUBLE_EQ(progress.x(), c.margin);
        EXPECT_GE(progress.y(), ring.y() + ring.height());
        EXPECT_LE(progress.y() + progress.height(), c.size.height);
        // 64 x 32 pixels at scale 2.
        EXPECT_EQ(h.test->regionViews().at(0)->frame(), (ui::Rect{0, 0, 32, 16}));
        ui::Screen::setMainScreen({});
        CWDeviceVariant::setVariantForTesting(std::nullopt);
    }
}
