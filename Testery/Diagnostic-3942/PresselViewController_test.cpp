/*
 * Runs the whole controller against a fake touch device, recorded sounds and a virtual clock.
 * PresselHarness puts the shared fakes in place, builds the window, and offers presses, lifts and
 * alert choices as small steps. The tests string these steps together with time advances and then
 * look at the machine's state, the recorded events and the final result. Many advances are chosen
 * to land just before or just after a timer or an animation ends, so changing a delay in the
 * controller means working them out again.
 */
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <Hardware/MultitouchController.h>
#include <Services/SystemSounds.h>
#include <Testery/Common/testing/DAAlertChoice.h>
#include <Testery/Diagnostic-3942/PresselViewController.h>
#include <UI/LayoutGuide.h>
#include <UI/Screen.h>
#include <UI/Window.h>
#include <Vexbase/VBTestAutomation.h>
#include <Zestor/ZUICActionController.h>
#include <gtest/gtest.h>

namespace {

using Machine = PresselPressMachine;

// One Pressel test on a watch with a fake touch device, under the virtual clock.
class PresselHarness {
public:
    // Declared first, so the virtual clock is in place before the controller is made and is
    // destroyed after it.
    core::VirtualTime time;
    std::shared_ptr<hw::MultitouchController> touch = hw::MultitouchController::create();
    std::shared_ptr<services::SystemSounds> sounds = std::make_shared<services::SystemSounds>();
    std::shared_ptr<PresselViewController> test = std::make_shared<PresselViewController>();
    std::shared_ptr<ui::Window> window;

    PresselHarness()
    {
        // The shared fakes have to be in place before run, since set-up lists the touch devices.
        // Automation is switched on because the tests count and read the recorded events.
        hw::MultitouchController::setShared(touch);
        services::SystemSounds::setShared(sounds);
        VBTestAutomation::resetSharedInstance();
        VBTestAutomation::sharedInstance()->setTestAutomationEnabled(true);
    }
    ~PresselHarness()
    {
        // Teardown comes while the fakes are still installed, so the controller lets go of its
        // device through them.
        test->teardown();
        hw::MultitouchController::setShared({});
        services::SystemSounds::setShared({});
        VBTestAutomation::resetSharedInstance();
    }

    // The defaults are one cell, 10 s for both timeouts, no haptic feedback and a ring growing
    // from 0.3 to 1.0. The points must be given.
    static std::shared_ptr<PresselInputs> inputs(core::Array points, int64_t rows = 1, int64_t columns = 1,
                                                 double none = 10, double partial = 10, bool haptic = false,
                                                 float starting = 0.3f)
    {
        auto in = std::make_shared<PresselInputs>();
        EXPECT_TRUE(in->validateAndInitializeSpecifications({{"startingCircleRatio", static_cast<double>(starting)},
                                                             {"endingCircleRatio", 1.0},
                                                             {"gridRows", rows},
                                                             {"gridColumns", columns}}));
        EXPECT_TRUE(in->validateAndInitializeParameters({{"pressurePoints", points},
                                                         {"presselSensitivityText", "Press harder"},
                                                         {"noInputTimeout", none},
                                                         {"partialInputTimeout", partial},
                                                         {"hapticFeedback", haptic}}));
        return in;
    }
    void run(std::shared_ptr<PresselInputs> in)
    {
        // The controller is put in a visible window first, because start switches the gesture off
        // in the window its view is in.
        window = ui::Window::createOnMainScreen();
        window->setRootViewController(test);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        test->setupWithInputs(std::move(in), nullptr);
        test->start();
    }
    const Machine& m() const { return test->machine(); }
    void send(uint32_t cell, float force, int32_t state)
    {
        // The device takes positions as fractions of the screen with y running upwards, hence the
        // 1 - y. In a 184 by 224 screen the third of three columns has its centre at 153.3, which
        // is sent as 0.833.
        ui::Point c = m().testCoordinate(cell);
        auto size = ui::Screen::mainScreen()->bounds().size;
        touch->sendPathUpdate(0, {1, state, static_cast<float>(c.x / size.width),
                                  static_cast<float>(1 - c.y / size.height), force});
        // The clock moves 0.01 s with each update, so the steps of a press have different times
        // and add slightly to the advances in the tests.
        time.advance(0.01);
    }
    void down(float force) { send(m().currentTarget(), force, hw::MTTouch::kStateTouching); }
    void lift() { send(m().currentTarget(), 0, hw::MTTouch::kStateLifted); }
    // Presses the current target up to its point and lifts.
    void reach()
    {
        // The light touch begins the press, and the second update brings exactly the force asked
        // for, so reaching a point does not need more than its own value.
        down(1);
        down(static_cast<float>(m().currentPoint().doubleValue()));
        lift();
    }
    // The ring closes (0.5 s), the check mark is drawn (0.15 + 0.375 s), 0.5 s later the next point.
    void waitForNext() { time.advance(1.6); }
    void choose(size_t action) { chooseAlertAction(test, action); }
    bool alertShown() const { return test->presentedViewController() != nullptr; }
    // The fallback is a number no test here expects, so a missing status fails the comparison
    // instead of passing for 0.
    int64_t status() const { return test->result()->statusCode().value_or(-424242); }
    core::Array failedPresses() const
    {
        // A missing key and an empty list look alike through this helper. Where the difference
        // matters the tests compare the whole data dictionary.
        const auto* list = test->result()->data().find("failedPresses");
        return list && list->isArray() ? *list->ifArray() : core::Array{};
    }
    core::Dictionary failed(size_t i) const { return *failedPresses()[i].ifDictionary(); }
    size_t targetEvents() const
    {
        size_t n = 0;
        for (const auto& r : VBTestAutomation::sharedInstance()->records())
            n += r.name == PresselViewController::kTargetAppearedEvent;
        return n;
    }
};

}

TEST(Pressel, OneTargetOnePointReachedFinishesOneAndAHalfSecondsAfterTheCheckMark)
{
    PresselHarness h;
    h.run(PresselHarness::inputs({100}, 1, 1, 10, 10, true));
    ASSERT_NE(h.test->builtInDevice(), nullptr);
    EXPECT_EQ(h.touch->lastStartOption(), PresselViewController::kDeviceStartOption);
    EXPECT_EQ(h.test->statusLabel()->text(), "Press harder");
    EXPECT_EQ(h.targetEvents(), 1u);
    h.down(30);
    EXPECT_EQ(h.test->statusLabel()->text(), "") << "cleared at the first touch";
    // A force of 30 against the point 100 is a ratio of 0.3.
    EXPECT_NEAR(h.test->presselRingView()->pressureRatio(), 0.3, 1e-6);
    h.down(100);
    h.lift();
    EXPECT_TRUE(h.sounds->playedIDs().empty()) << "the sound follows the ring's closing";
    h.time.advance(0.5);
    EXPECT_EQ(h.sounds->playedIDs(), (std::vector<uint32_t>{PresselViewController::kSoundReached}));
    h.time.advance(0.55);   // the check mark is drawn
    // Counted from the lift, the ring closes at 0.5 s, the check mark ends at 1.025 s, the test
    // ends at 1.525 s and the host is told at 2.525 s. This advance stops at about 2.46 s, the
    // next at about 2.66 s.
    h.time.advance(1.4);
    EXPECT_FALSE(h.test->isFinished());
    h.time.advance(0.2);
    EXPECT_TRUE(h.test->isFinished());
    EXPECT_EQ(h.status(), 0);
    // A run with nothing missed still carries the key, with an empty list.
    EXPECT_EQ(h.test->result()->data(), (core::Dictionary{{"failedPresses", core::Array{}}}));
    EXPECT_EQ(h.test->builtInDevice(), nullptr) << "clean-up let the device go";
    EXPECT_EQ(h.touch->openHandles(), 0);
}

TEST(Pressel, TheSecondPointGivenUpAfterItsPartialTimeout)
{
    PresselHarness h;
    h.run(PresselHarness::inputs({100, 200}, 1, 1, 10, 3));
    h.reach();
    h.waitForNext();
    EXPECT_EQ(h.m().pressureIndex(), 1u);
    EXPECT_EQ(h.targetEvents(), 2u);
    EXPECT_EQ(h.test->statusLabel()->text(), "Press harder");
    h.down(50);
    // The timeout of 3 s passes while the finger is down, so the machine only notes that it is
    // due.
    h.time.advance(3.1);   // past the partial-input timeout with the finger down
    EXPECT_TRUE(h.m().timeoutTimerFireDelayed());
    h.down(250);           // reaching the point now does not count
    // The lift is what gives the point up and starts the check mark.
    h.lift();
    EXPECT_TRUE(h.test->presselRingView()->timedOut());
    h.waitForNext();
    // The end follows the give-up's check mark by 0.5 s, and the result comes 1.0 s after that.
    h.time.advance(1.1);
    EXPECT_EQ(h.status(), 1);
    ASSERT_EQ(h.failedPresses().size(), 1u);
    // The two points belong to one target, so they share one entry: the first as detected, the
    // second as undetected.
    EXPECT_EQ(*h.failed(0).find("detectedPressurePoints"), core::Value(core::Array{100}));
    EXPECT_EQ(*h.failed(0).find("undetectedPressurePoints"), core::Value(core::Array{200}));
}

TEST(Pressel, NoInputThenContinueMovesOnAtOnceAndRetryAsksAgain)
{
    PresselHarness h;
    h.run(PresselHarness::inputs({100, 200, 300}, 1, 2, 2));
    h.time.advance(2.1);
    EXPECT_TRUE(h.test->presselRingView()->timedOut());
    EXPECT_FALSE(h.alertShown()) << "the check mark comes first";
    // The check mark takes 0.15 + 0.375 = 0.525 s after the timeout at 2 s, so the alert is up by
    // 2.7 s.
    h.time.advance(0.6);
    ASSERT_TRUE(h.alertShown());
    h.down(0);     // the wearer's finger on the alert's button
    h.choose(0);   // RETRY
    h.lift();      // its lift comes after the answer and starts no press
    // No press has begun, so the machine has not yet given up its no-input timer.
    EXPECT_FALSE(h.m().timerInvalidated());
    EXPECT_FALSE(h.test->presselRingView()->timedOut());
    EXPECT_EQ(h.m().currentTarget(), 0u);
    EXPECT_EQ(h.m().pressureIndex(), 0u);
    EXPECT_TRUE(h.test->hasArmedTimer());
    h.time.advance(2.1 + 0.6);
    ASSERT_TRUE(h.alertShown());
    h.choose(1);   // CONTINUE: the next target at once
    // One CONTINUE gives up the three points of the first target together, not just the one being
    // asked for.
    EXPECT_EQ(h.m().currentTarget(), 1u);
    EXPECT_EQ(h.targetEvents(), 2u);
    EXPECT_FALSE(h.test->presselRingView()->timedOut());
    for (int point = 0; point < 3; ++point) {
        h.reach();
        h.waitForNext();
    }
    h.time.advance(1.1);
    // The second target was reached in full, yet the points given up on the first are enough for
    // status 1.
    EXPECT_EQ(h.status(), 1);
    ASSERT_EQ(h.failedPresses().size(), 1u);
    EXPECT_EQ(*h.failed(0).find("undetectedPressurePoints"), core::Value(core::Array{100, 200, 300}));
    // The first target was never pressed, so its entry has no start and no end.
    EXPECT_TRUE(h.failed(0).find("presselStarted")->isNull());
    EXPECT_TRUE(h.failed(0).find("presselEnded")->isNull());
}

// While the no-input check mark is drawn and while the alert waits, touches arm nothing and give nothing up;
// RETRY arms the one no-input timer in place of any other.
TEST(Pressel, MendedTouchesUnderTheNoInputCheckMarkAndAlertChangeNothing)
{
    struct Case {
        const char* name;
        double at;   // seconds after the no-input timeout
    };
    // The check mark ends 0.525 s after the timeout: 0.2 falls while it is being drawn, and 0.7
    // after the alert has come up.
    const Case cases[] = {{"under the check mark", 0.2}, {"under the alert", 0.7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PresselHarness h;
        h.run(PresselHarness::inputs({100}, 1, 1, 2, 1));
        h.time.advance(2.0 + c.at);
        // An on-target touch followed by a force above the point would both start and reach a
        // press if the machine were listening.
        h.down(40);
        h.down(150);
        h.lift();
        EXPECT_FALSE(h.m().timerInvalidated()) << "no partial-input timer";
        EXPECT_TRUE(h.m().detectedPressurePoints().empty());
        // A partial-input timer wrongly started by the touches would run out after 1 s, within
        // this advance. In the first case the alert also comes up during it.
        h.time.advance(1.5);   // past the partial-input timeout
        ASSERT_TRUE(h.alertShown());
        EXPECT_TRUE(h.m().undetectedPressurePoints().empty()) << "nothing given up under the alert";
        h.choose(0);
        // After RETRY the point can be reached as usual, so the ignored touches have left nothing
        // behind that blocks it.
        h.reach();
        h.waitForNext();
        h.time.advance(1.1);
        EXPECT_EQ(h.status(), 0);
    }
}

// From a point's end to the next point, and after the end, presses are ignored: a press under a give-up's
// check mark does not detect the point again nor start a second chain, and one after CONTINUE on the last
// target reads no point past the end.
TEST(Pressel, MendedPressesBetweenAPointsEndAndTheNextAreIgnored)
{
    // close brings the point to its end in one of three ways, and pressAfter is the wait before a
    // press that must not count.
    struct Case {
        const char* name;
        std::function<void(PresselHarness&)> close;
        double pressAfter;
    };
    // The give-up happens 1 s after the first touch and its check mark lasts 0.525 s, so a press
    // 0.2 s after the 1.1 s advance is still under it. CONTINUE with one target ends the test at
    // once, hence no wait. The reached ring takes 0.5 s to close, and 0.1 s is well inside that.
    const Case cases[] = {
        {"a give-up's check mark",
         [](PresselHarness& h) {
             h.down(20);
             h.lift();
             h.time.advance(1.1);   // the partial-input timeout gives the point up
         },
         0.2},
        {"CONTINUE on the last target",
         [](PresselHarness& h) {
             h.time.advance(2.7);
             h.choose(1);
         },
         0.0},
        {"a reached point's ring closing", [](PresselHarness& h) { h.reach(); }, 0.1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PresselHarness h;
        h.run(PresselHarness::inputs({100}, 1, 1, 2, 1));
        c.close(h);
        h.time.advance(c.pressAfter);
        h.send(0, 30, hw::MTTouch::kStateBegan);
        // The force of 500 is far above the point of 100, so it would show up as a detection if it
        // were counted.
        h.send(0, 500, hw::MTTouch::kStateTouching);
        h.send(0, 0, hw::MTTouch::kStateLifted);
        // Long enough for the slowest case, the reached point, whose result comes 2.525 s after
        // its lift.
        h.time.advance(4);
        EXPECT_TRUE(h.test->isFinished());
        // The reached point leaves no entry; the other two cases leave one for the single target.
        size_t undetected = std::string(c.name) == "a reached point's ring closing" ? 0 : 1;
        EXPECT_EQ(h.failedPresses().size(), undetected);
        if (undetected) {
            EXPECT_EQ(*h.failed(0).find("detectedPressurePoints"), core::Value(core::Array{}));
        }
        EXPECT_EQ(h.status(), undetected ? 1 : 0);
        // Haptic feedback is off in these inputs, so not even the reached point plays a sound.
        EXPECT_EQ(h.sounds->playedIDs().size(), 0u);
    }
}

TEST(Pressel, MendedStartAfterASetUpFailureArmsNothing)
{
    struct Case {
        const char* name;
        int64_t rows;
        core::Array coordinates;
        int64_t status;
    };
    // Column 5 does not exist in the 3 by 3 grid used below.
    const core::Dictionary bad{{"x", 5}, {"y", 0}, {"startingColor", "000000"}, {"successColor", "000000"},
                               {"failedColor", "000000"}};
    const Case cases[] = {
        {"no rows", 0, {}, Machine::kStatusBadGrid},
        {"a bad coordinate", 3, {bad}, Machine::kStatusBadCoordinate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PresselHarness h;
        auto in = PresselHarness::inputs({100}, 3, 3);
        // The grid is changed after the helper has validated the inputs, so that the zero reaches
        // the controller's own set-up.
        if (c.rows == 0)
            in->setGrid(0, 3);
        if (!c.coordinates.empty()) {
            // The inputs take any dictionaries; the test reads the cells.
            ASSERT_TRUE(in->validateAndInitializeParameters({{"pressurePoints", core::Array{100}},
                                                             {"presselSensitivityText", "x"},
                                                             {"testCoordinates", c.coordinates}}));
        }
        // run calls start even though set-up has ended the test, which is the order being checked.
        h.run(in);
        EXPECT_FALSE(h.test->hasArmedTimer());
        EXPECT_FALSE(h.test->holdsBacklightAssertion());
        EXPECT_EQ(h.test->presselRingView(), nullptr);
        EXPECT_EQ(h.test->builtInDevice(), nullptr);
        EXPECT_EQ(h.targetEvents(), 0u);
        // Just past the 1.0 s finish delay, which applies to a failed set-up too.
        h.time.advance(1.1);
        EXPECT_TRUE(h.test->isFinished());
        EXPECT_EQ(h.status(), c.status);
        // Unlike a run with nothing missed, there is no "failedPresses" key at all.
        EXPECT_EQ(h.test->result()->data(), core::Dictionary{});
    }
}

TEST(Pressel, TheForcePressGestureIsOffFromStartToCleanUp)
{
    PresselHarness h;
    h.run(PresselHarness::inputs({100}));
    EXPECT_FALSE(ZUICActionController::isActionControllerTarnGestureEnabled(h.window));
    EXPECT_TRUE(h.test->holdsBacklightAssertion());
    // Torn down in the middle of a test, with a timer armed and no result. The harness tears it
    // down a second time when it is destroyed.
    h.test->teardown();
    EXPECT_TRUE(ZUICActionController::isActionControllerTarnGestureEnabled(h.window));
    EXPECT_FALSE(h.test->holdsBacklightAssertion());
    EXPECT_FALSE(h.test->hasArmedTimer());
    // The device has been stopped and unregistered: updates reach nothing.
    EXPECT_EQ(h.touch->openHandles(), 0);
    // A live controller would take this as the first on-target touch and set timerInvalidated.
    h.down(500);
    EXPECT_FALSE(h.m().timerInvalidated());
}

TEST(Pressel, NoBuiltInDeviceWaitsForTheNoInputTimeout)
{
    PresselHarness h;
    // Each device fails one of the two conditions: the first has a parser type above 999, the
    // second is not built in.
    h.touch->setDevices({{1200, true}, {0, false}});
    h.run(PresselHarness::inputs({100}, 1, 1, 2));
    EXPECT_EQ(h.test->builtInDevice(), nullptr);
    EXPECT_EQ(h.touch->openHandles(), 0) << "the passed-over devices are let go";
    // Having no device does not fail set-up. The wait runs out at 2 s and the alert follows the
    // 0.525 s check mark.
    h.time.advance(2.7);
    EXPECT_TRUE(h.alertShown());
}

TEST(Pressel, CheckMarkOffsetsAndLabelPlace)
{
    struct Case {
        float ratio;
        std::vector<ui::Point> points;
    };
    // A ratio of 0.5 gives k = 2: 21 / 2 = 10.5 across, but 15 / 2 is cut to 7 downwards because
    // the vertical offsets are whole numbers.
    const Case cases[] = {
        {0.5f, {{-10.5, 2}, {-4, 8}, {12.25, -7}}},
        {1.0f, {{-21, 4}, {-8, 16}, {24.5, -15}}},
        {0.3f, {{-7, 1}, {-8.0 / 3, 5}, {24.5 / 3, -5}}},   // k = 3: whole-number vertical offsets
    };
    for (const auto& c : cases) {
        auto points = PresselViewController::checkMarkPoints({0, 0}, c.ratio);
        ASSERT_EQ(points.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(points[i].x, c.points[i].x) << c.ratio << " " << i;
            EXPECT_DOUBLE_EQ(points[i].y, c.points[i].y) << c.ratio << " " << i;
        }
    }
    for (int64_t variant : {0, 1}) {
        // Set before the harness, so the controller's layout already sees the chosen variant.
        // Variant 0 is the compact one with the smaller offset.
        CWDeviceVariant::setVariantForTesting(variant);
        PresselHarness h;
        h.run(PresselHarness::inputs({100}, 3, 3));
        // The label is made in start, after the layout pass in run, so it takes another pass to
        // put it in place.
        h.window->layoutIfNeeded();
        double offset = h.test->statusLabel()->frame().maxY() - h.test->topLayoutGuide()->layoutFrame().maxY();
        EXPECT_DOUBLE_EQ(offset, variant == 0 ? 38.0 : 42.5) << "variant " << variant;
        EXPECT_NEAR(h.test->statusLabel()->center().x, h.test->view()->bounds().width() / 2, 1e-6);
    }
    // The variant is shared by the process, and other tests must not inherit the last one set
    // here.
    CWDeviceVariant::setVariantForTesting(std::nullopt);
}

TEST(Pressel, ConfigurationAndTargetEventsForTheWearer)
{
    PresselHarness h;
    // Giving back the highest value below the bound makes the shuffle repeatable; for three cells
    // it yields 2, 0, 1.
    h.test->setRandom([](uint64_t bound) { return bound - 1; });
    auto in = PresselHarness::inputs({100, 200}, 1, 3);
    // The parameters are validated a second time because the helper has no argument for
    // randomizeCoordinates.
    ASSERT_TRUE(in->validateAndInitializeParameters({{"pressurePoints", core::Array{100, 200}},
                                                     {"presselSensitivityText", "Press harder"},
                                                     {"randomizeCoordinates", true}}));
    h.run(in);
    auto records = VBTestAutomation::sharedInstance()->records();
    // One record for the configuration and one for the first target; nothing else is recorded
    // before the first press.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, "configuration");
    const std::vector<std::string> keys{"startingCircleRatio", "endingCircleRatio", "gridRows", "gridColumns",
                                        "pressurePoints", "presselSensitivityText", "randomizeCoordinates",
                                        "hapticFeedback", "gridIndexes", "noInputTimeout", "partialInputTimeout"};
    EXPECT_EQ(records[0].info.keys(), keys);
    EXPECT_EQ(*records[0].info.find("gridIndexes"), core::Value(core::Array{2, 0, 1})) << "the shuffled order";
    const auto first = records[1].info;   // a copy: records is read again below
    EXPECT_EQ(first.keys(), (std::vector<std::string>{"x", "y", "radius", "pressure"}));
    // The first target is cell 2, whose centre is two and a half columns in: 184 / 3 * 2.5 =
    // 153.3.
    EXPECT_FLOAT_EQ(static_cast<float>(first.find("x")->doubleValue()), 184.0f / 3 * 2.5f);
    EXPECT_FLOAT_EQ(static_cast<float>(first.find("y")->doubleValue()), 112.0f);
    // Half a column times the smaller ratio: 184 * 0.5 / 3 * 0.3 = 9.2.
    EXPECT_NEAR(first.find("radius")->doubleValue(), 184 * 0.5 / 3 * 0.3, 1e-5);
    EXPECT_EQ(first.find("pressure")->integerValue(), 100);
    h.reach();
    h.waitForNext();
    records = VBTestAutomation::sharedInstance()->records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].info.find("pressure")->integerValue(), 200) << "the next point of the same target";
    // The point has changed but not the target, so the event is posted again with the same place.
    EXPECT_EQ(records[2].info.find("x")->doubleValue(), first.find("x")->doubleValue());
}

TEST(Pressel, RetryReturnsTheRingToItsColourForTheCurrentRatio)
{
    PresselHarness h;
    h.run(PresselHarness::inputs({100}, 1, 1, 2));
    const auto& ring = h.test->presselRingView();
    // Taken before any touch, when the ratio is 0, and so the colour to which RETRY has to return.
    auto starting = ring->circle()->fillColor();
    h.time.advance(2.1);
    // The timeout at 2 s recolours the ring at once, before the alert is up.
    EXPECT_EQ(ring->circle()->fillColor(), ring->ringFailedColor().withAlpha(1));
    h.time.advance(0.6);
    h.choose(0);
    // No force has been applied since the start, so the ratio is still 0 and the colour must match
    // exactly.
    EXPECT_EQ(ring->circle()->fillColor(), starting);
    EXPECT_EQ(ring->ringCenter(), h.m().testCoordinate(0));
}
