/*
 * Runs the crown rotation controller on a simulated watch and checks its turn states, ring, arrow,
 * sounds and stored result. CrownTestHarness installs the shared crown, wearing side and sounds;
 * its run() sets up and starts the controller, and scroll() sends crown events. Timers for the
 * check mark, the timeouts and the end of the test run on the virtual clock, so the time a test
 * advances after an event decides which state it sees. Results are read back through accessors
 * that walk from "directions" to "rotations" to "ticks".
 */
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Views/CWDeviceVariant.h>
#include <Merrow/MRLSDeviceOrientation.h>
#include <Sensors/SimulatedCrown.h>
#include <Services/SystemSounds.h>
#include <Testery/Common/testing/DAHIDTestWatch.h>
#include <Testery/Diagnostic-3983/DARotackViewController.h>
#include <UI/Window.h>
#include <Testery/Common/testing/DAAlertChoice.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using sensors::SimulatedCrown;

namespace {

// One crown test on a simulated watch: its HID service with the crown, the optical sensor, the wearing side
// and the system sounds, all under the virtual clock.
class CrownTestHarness {
public:
    // Declared first so that the virtual clock is in place before the watch and the controller are
    // built, and is the last member to be destroyed.
    core::VirtualTime time;
    DAHIDTestWatch watch;
    std::shared_ptr<services::SystemSounds> sounds = std::make_shared<services::SystemSounds>();
    std::shared_ptr<DARotackViewController> test = std::make_shared<DARotackViewController>();
    std::shared_ptr<ui::Window> window;

    explicit CrownTestHarness(SimulatedCrown::OpticalSensor sensor = SimulatedCrown::OpticalSensor::Ondri,
                              bool inverted = false)
    {
        // The members already exist here, but setup has not run yet, so the controller finds this
        // crown, side and sound object when run() sets it up.
        SimulatedCrown::setShared(SimulatedCrown::create(360, sensor));
        MRLSDeviceOrientation::resetSharedForTesting();
        MRLSDeviceOrientation::sharedDeviceOrientation()->setInverted(inverted);
        services::SystemSounds::setShared(sounds);
    }
    ~CrownTestHarness()
    {
        // The controller is torn down while the crown and the sounds are still installed. The
        // shared objects are cleared afterwards so that the next test does not inherit them.
        test->teardown();
        SimulatedCrown::setShared({});
        MRLSDeviceOrientation::resetSharedForTesting();
        services::SystemSounds::setShared({});
    }

    // EXPECT is used because a fatal ASSERT cannot stand in a function that returns a value.
    // Refused dictionaries therefore fail the test but still reach the controller.
    static std::shared_ptr<DARotackInputs> inputs(core::Dictionary parameters, int64_t steps = 100)
    {
        auto inputs = std::make_shared<DARotackInputs>();
        EXPECT_TRUE(inputs->validateAndInitializeSpecifications({{"fullRotationStepCount", steps}}));
        EXPECT_TRUE(inputs->validateAndInitializeParameters(parameters));
        return inputs;
    }
    void run(core::Dictionary parameters, int64_t steps = 100)
    {
        test->setupWithInputs(inputs(std::move(parameters), steps), nullptr);
        // Setup can finish the test by itself, as when the HID system accepts no clients, and
        // start() is then skipped. Endings that finish a second later, such as -10000, still go
        // through start().
        if (!test->isFinished())
            test->start();
    }
    void show()
    {
        window = ui::Window::createOnMainScreen();
        window->setRootViewController(test);
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
    }
    void scroll(double steps, double settle = 0.01)
    {
        watch.scroll(steps);
        time.advance(settle);
    }
    // Turns the crown by the steps, then waits for the check mark and the step to the next turn.
    void completeTurn(double steps)
    {
        // The total is 1.11 s: the check mark is drawn within about 0.6 s and the next step
        // follows 0.5 s later. After the last turn the tests wait another 1.1 s for the end.
        scroll(steps);
        time.advance(1.1);
    }
    void choose(size_t action)
    {
        chooseAlertAction(test, action);
    }
    // The fallback is no expected code, so a run without a status fails the comparison and cannot
    // pass for 0.
    int64_t status() const { return test->result()->statusCode().value_or(-424242); }
    // A missing or mistyped entry gives an empty array, so the size can be checked even after a
    // run that stored no data.
    core::Array directions() const
    {
        const auto* d = test->result()->data().find("directions");
        return d && d->isArray() ? *d->ifArray() : core::Array{};
    }
    // The index must exist and hold a dictionary, because the pointer is dereferenced unchecked.
    // An ASSERT on the size beforehand turns a short list into a plain failure.
    core::Dictionary direction(size_t i) const { return *directions()[i].ifDictionary(); }
    core::Array rotations(size_t i) const { return *direction(i).find("rotations")->ifArray(); }
    core::Dictionary rotation(size_t d, size_t r) const { return *rotations(d)[r].ifDictionary(); }
    size_t ticks(size_t d, size_t r) const { return rotation(d, r).find("ticks")->ifArray()->size(); }
};

// The partial timeout comes before the no-input timeout: params({"Up"}, 1, 10, 5) waits 5 s for a
// first event and 10 s within a turn. The defaults of 10 s keep both out of the way of tests about
// something else.
core::Dictionary params(std::vector<std::string> directions, int64_t turns = 1, double partial = 10,
                        double none = 10, bool haptic = false)
{
    core::MutableArray list;
    for (auto& d : directions)
        list.append(d);
    return {{"direction", list.build()},
            {"totalRotations", turns},
            {"partialInputTimeout", partial},
            {"noInputTimeout", none},
            {"hapticFeedback", haptic}};
}

}

TEST(CrownRotationInputs, ValidationTable)
{
    struct Case {
        core::Dictionary specifications, parameters;
        bool valid;
    };
    const core::Dictionary spec{{"fullRotationStepCount", 360}};
    const Case cases[] = {
        {spec, {{"direction", core::Array{"Up", "Down", "Up"}}}, true},
        {spec, {{"direction", core::Array{}}}, true},   // the controller ends such a test with -9
        {spec, {{"direction", core::Array{"Left"}}}, false},
        {spec, {}, false},
        {spec, {{"direction", core::Array{"Up"}}, {"totalRotations", 101}}, false},
        {spec, {{"direction", core::Array{"Up"}}, {"totalRotations", 0}}, false},
        {spec, {{"direction", core::Array{"Up"}}, {"noInputTimeout", 3600.5}}, false},
        {spec, {{"direction", core::Array{"Up"}}, {"partialInputTimeout", -1}}, false},
        {spec, {{"direction", core::Array{"Up"}}, {"hapticFeedback", "yes"}}, false},
        {{{"fullRotationStepCount", 0}}, {{"direction", core::Array{"Up"}}}, false},
        {{{"fullRotationStepCount", 10001}}, {{"direction", core::Array{"Up"}}}, false},
        {{}, {{"direction", core::Array{"Up"}}}, false},
    };
    for (const auto& c : cases) {
        DARotackInputs inputs;
        // Refused specifications stop the evaluation before the parameters are read. Each refused
        // row breaks only one of its two dictionaries, so the cause of a refusal stays clear.
        bool valid = inputs.validateAndInitializeSpecifications(c.specifications) &&
                     inputs.validateAndInitializeParameters(c.parameters);
        EXPECT_EQ(valid, c.valid) << core::Value(c.parameters).description();
    }
    DARotackInputs defaults;
    // Direction is the one parameter without a default. The specifications are left out to show
    // that the parameters validate without them.
    ASSERT_TRUE(defaults.validateAndInitializeParameters({{"direction", core::Array{"Up"}}}));
    EXPECT_EQ(defaults.totalRotations(), 1);
    EXPECT_EQ(defaults.noInputTimeout(), 10);
    EXPECT_EQ(defaults.partialInputTimeout(), 10);
    EXPECT_FALSE(defaults.hapticFeedback());
}

// Fractions are cut toward zero, so -1.7 gives -1 and not -2. NaN gives 0, and values outside the
// int32_t range stop at its ends, where a plain cast would be undefined.
TEST(CrownRotation, ScrollValuesBecomeSaturatedWholeSteps)
{
    struct Case {
        double value;
        int32_t steps;
    };
    const Case cases[] = {{0.9, 0}, {-0.9, 0}, {-1.7, -1}, {12.99, 12}, {std::nan(""), 0}, {1e12, INT32_MAX},
                          {-1e12, INT32_MIN}, {std::numeric_limits<double>::infinity(), INT32_MAX}};
    for (const auto& c : cases)
        EXPECT_EQ(DARotackViewController::stepsOfScroll(c.value), c.steps) << c.value;
}

// With 100 steps to a turn, 60 fills 0.6 of the ring and 120 completes it, while the ring stops at
// 1.0. The third event arrives before the test moves on, so it becomes a third tick of the same
// turn and starts no new one.
TEST(CrownRotation, TwoEventsCompleteATurnAndALateOneOnlyAddsATick)
{
    CrownTestHarness h;
    h.run(params({"Up"}), 100);
    h.scroll(60);
    EXPECT_FLOAT_EQ(h.test->ringView()->percentageFull(), 0.6f);
    h.scroll(60);
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::Completed);
    EXPECT_FLOAT_EQ(h.test->ringView()->percentageFull(), 1.0f);
    h.scroll(10);
    EXPECT_EQ(h.test->tickCount(), 3u);
    h.time.advance(0.6);   // the check mark is drawn; 0.5 s later the test moves on
    EXPECT_FALSE(h.test->isFinished());
    h.time.advance(1.5);
    EXPECT_TRUE(h.test->isFinished());
    EXPECT_EQ(h.status(), 0);
    ASSERT_EQ(h.directions().size(), 1u);
    EXPECT_EQ(h.direction(0).find("didCompleteSuccessfully")->stringValue(), "true");
    EXPECT_EQ(h.ticks(0, 0), 3u);
    EXPECT_TRUE(h.rotation(0, 0).find("rotationEnded")->isInteger());
    EXPECT_EQ(h.test->result()->data().find("inverted")->boolValue(), false);
}

TEST(CrownRotation, BothDirectionsTwiceAllCompleted)
{
    CrownTestHarness h;
    h.run(params({"Up", "Down"}, 2, 10, 10, true), 100);
    // Up counts positive steps and Down negative ones, so the sign changes with the third turn.
    // Comparing the whole sound list also proves that nothing but the four completion sounds was
    // played.
    for (double steps : {100, 100, -100, -100})
        h.completeTurn(steps);
    h.time.advance(1.1);
    EXPECT_EQ(h.status(), 0);
    ASSERT_EQ(h.directions().size(), 2u);
    for (size_t d = 0; d < 2; ++d) {
        EXPECT_EQ(h.rotations(d).size(), 2u);
        EXPECT_EQ(h.direction(d).find("didCompleteSuccessfully")->stringValue(), "true");
    }
    EXPECT_EQ(h.direction(1).find("direction")->stringValue(), "Down");
    EXPECT_EQ(h.sounds->playedIDs(), (std::vector<uint32_t>(4, DARotackViewController::kSoundCompleted)));
}

// One missed direction is enough for status 1, even though Down is then completed twice. The
// missed turn keeps both of its ticks, from 30 and 200 steps, but has no end time.
TEST(CrownRotation, APauseInTheSecondTurnMissesTheDirection)
{
    CrownTestHarness h;
    h.run(params({"Up", "Down"}, 2, 3), 100);
    h.completeTurn(100);
    h.scroll(30);
    h.time.advance(3.1);   // past partialInputTimeout
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::Missed);
    h.scroll(200);   // a missed turn takes steps but never completes
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::Missed);
    // The missed turn moves on by itself after its check mark. It was the last of the two Up
    // turns, so the next steps must be negative.
    h.time.advance(1.1);
    h.completeTurn(-100);
    h.completeTurn(-100);
    h.time.advance(1.1);
    EXPECT_EQ(h.status(), 1);
    ASSERT_EQ(h.directions().size(), 2u);
    EXPECT_EQ(h.rotations(0).size(), 2u) << "the missed turn is closed once";
    EXPECT_TRUE(h.rotation(0, 1).find("rotationEnded")->isNull());
    EXPECT_EQ(h.ticks(0, 1), 2u);
    EXPECT_EQ(h.direction(0).find("didCompleteSuccessfully")->stringValue(), "false");
    EXPECT_EQ(h.direction(1).find("didCompleteSuccessfully")->stringValue(), "true");
}

// The 0.2 s timeout would run out during the 1.1 s after the completed turn. If completion left
// that timer running, the turn would be counted as missed as well.
TEST(CrownRotation, ACompletedTurnStopsThePartialInputTimer)
{
    CrownTestHarness h;
    h.run(params({"Up"}, 2, 0.2), 100);   // shorter than the check mark
    h.scroll(100);
    h.time.advance(1.1);
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::Waiting);
    h.completeTurn(100);
    h.time.advance(1.1);
    EXPECT_EQ(h.status(), 0) << "the completed turn is not also missed";
    EXPECT_EQ(h.rotations(0).size(), 2u);
}

TEST(CrownRotation, NoInputThenRetryOrContinue)
{
    CrownTestHarness h;
    // The window comes first because this test needs the controller on screen to present its
    // alert.
    h.show();
    h.run(params({"Up"}, 1, 10, 5), 100);
    h.time.advance(5.1);
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::NoInput);
    EXPECT_EQ(h.test->presentedViewController(), nullptr) << "the check mark comes first";
    h.time.advance(0.6);
    h.scroll(100);   // scrolls under the check mark and the alert are ignored
    EXPECT_EQ(h.test->tickCount(), 0u);
    h.choose(0);     // RETRY: nothing recorded, a fresh no-input timer
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::Waiting);
    // Only 4.9 s of the new 5 s have passed since the retry. The next advance reaches 5.7 s, which
    // leaves 0.7 s after the timeout for the check mark and the alert.
    h.time.advance(4.9);
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::Waiting);
    h.time.advance(0.8);
    h.choose(1);     // CONTINUE: the turn recorded empty, the direction missed
    h.time.advance(1.1);
    EXPECT_EQ(h.status(), 1);
    ASSERT_EQ(h.rotations(0).size(), 1u);
    EXPECT_EQ(h.ticks(0, 0), 0u);
    EXPECT_TRUE(h.rotation(0, 0).find("rotationStarted")->isNull());
    EXPECT_TRUE(h.rotation(0, 0).find("rotationEnded")->isNull());
    EXPECT_EQ(h.direction(0).find("didCompleteSuccessfully")->stringValue(), "false");
}

// An event without a step in the wanted direction still ends the waiting state, but adds no tick.
// Here 0.9 and NaN become 0 steps and 5 goes against Down, and all three play the wrong-way sound.
TEST(CrownRotation, WrongWayAndZeroEventsStartTheTurnWithoutTicks)
{
    CrownTestHarness h;
    h.run(params({"Down"}, 1, 10, 10, true), 100);
    EXPECT_EQ(h.test->currentRotackRotateState(), 3u);
    EXPECT_TRUE(h.test->fillRingCounterClockwise());
    h.scroll(0.9);
    EXPECT_EQ(h.test->turnState(), DARotackViewController::TurnState::Turning);
    h.scroll(5);
    h.scroll(std::nan(""));
    EXPECT_EQ(h.test->tickCount(), 0u);
    EXPECT_EQ(h.sounds->playedIDs(), (std::vector<uint32_t>(3, DARotackViewController::kSoundWrongWay)));
    // Steps are summed as a positive distance along the wanted direction, so -5 adds 5 for Down.
    h.scroll(-5);
    EXPECT_EQ(h.test->totalRotackSteps(), 5);
    // This value becomes INT32_MIN, whose negation does not fit into int32_t. Both the sign change
    // and the addition to 5 must therefore stop at INT32_MAX.
    h.scroll(-1e12);
    EXPECT_EQ(h.test->totalRotackSteps(), INT32_MAX) << "the sum saturates";
}

// Wearing the watch the other way round mirrors the drawing: Up fills counterclockwise when
// inverted and Down when not. The state number tells all four combinations apart, and the ring's
// mask layer must agree with the controller.
TEST(CrownRotation, TheWearingSideDecidesRingAndArrow)
{
    struct Case {
        bool inverted;
        const char* direction;
        uint32_t state;
        bool counterClockwise;
    };
    const Case cases[] = {{true, "Up", 0, true}, {true, "Down", 1, false}, {false, "Up", 2, false},
                          {false, "Down", 3, true}};
    for (const auto& c : cases) {
        CrownTestHarness h(SimulatedCrown::OpticalSensor::Ondri, c.inverted);
        h.run(params({c.direction}), 100);
        EXPECT_EQ(h.test->currentRotackRotateState(), c.state) << c.direction;
        EXPECT_EQ(h.test->fillRingCounterClockwise(), c.counterClockwise);
        EXPECT_EQ(h.test->ringView()->arcMaskLayer()->isFillRingCounterClockwise(), c.counterClockwise);
        // The down arrow starts at the top of its box, the up arrow at its left side.
        auto first = h.test->arrowView()->arrowPath().elements().front().p;
        EXPECT_EQ(first.y, c.counterClockwise ? 20 : 10) << c.direction;
    }
}

TEST(CrownRotation, EventsCountFromTheStartAndASideChangeEndsTheTest)
{
    CrownTestHarness h(SimulatedCrown::OpticalSensor::Ondri, true);
    // Setup and start are called separately here, to place an event between them.
    h.test->setupWithInputs(CrownTestHarness::inputs(params({"Up", "Down"})), nullptr);
    h.scroll(100);   // before start: the side is not read yet, nothing counts
    EXPECT_FALSE(h.test->isFinished());
    h.test->start();
    EXPECT_EQ(h.test->tickCount(), 0u);
    h.completeTurn(100);
    MRLSDeviceOrientation::sharedDeviceOrientation()->setInverted(false);
    // Minus 30 would be a valid Down event, so only the changed side can end the test. The stored
    // result keeps the side read at the start and the one finished direction; the end follows a
    // second later.
    h.scroll(-30);
    EXPECT_EQ(h.status(), -11);
    EXPECT_EQ(h.test->tickCount(), 0u) << "that event is not counted";
    EXPECT_EQ(h.directions().size(), 1u);
    EXPECT_EQ(h.test->result()->data().find("inverted")->boolValue(), true);
    EXPECT_FALSE(h.test->isFinished());
    h.time.advance(1.01);
    EXPECT_TRUE(h.test->isFinished());
}

// The three endings differ in what they leave behind: no optical sensor stores no data, while an
// empty direction list still stores the side. Each block destroys its harness before the next one
// installs its shared objects.
TEST(CrownRotation, MissingPartsEndTheTestInSetUp)
{
    {
        CrownTestHarness h(SimulatedCrown::OpticalSensor::None);
        h.run(params({"Up"}));
        EXPECT_EQ(h.status(), -10000);
        EXPECT_TRUE(h.test->result()->data().empty());
        EXPECT_FALSE(DAHIDEventMonitor::sharedInstance()->currentlyMonitoring());
        EXPECT_FALSE(h.test->isFinished());
        h.time.advance(1.01);
        EXPECT_TRUE(h.test->isFinished());
    }
    {
        CrownTestHarness h;
        // Must come before run(), since it is setup that meets the refusal.
        h.watch.system()->setAcceptsClients(false);
        h.run(params({"Up"}));
        EXPECT_EQ(h.status(), -10);
        EXPECT_TRUE(h.test->isFinished()) << "at once";
    }
    {
        CrownTestHarness h;
        h.run(params({}));
        EXPECT_EQ(h.status(), -9);
        EXPECT_TRUE(h.directions().empty());
        EXPECT_EQ(h.test->result()->data().find("inverted")->boolValue(), false);
    }
}

TEST(CrownRotation, NothingIsArmedAfterTheEnd)
{
    CrownTestHarness h;
    h.run(params({"Up"}, 1, 10, 10), 100);
    h.scroll(100);
    h.time.advance(0.6);   // check mark drawn, the next-direction step pending
    // The harness destructor calls teardown() again, so a second call must do no harm.
    h.test->teardown();    // the host cancels
    h.test->endTestWithStatusCode(-901);
    // Twenty seconds exceed both 10 s timeouts as well as the pending step, so any timer still
    // armed would show in the status or the directions.
    h.time.advance(20);
    EXPECT_EQ(h.status(), -901);
    EXPECT_TRUE(h.directions().empty()) << "the pending step added nothing";
    h.scroll(50);
    EXPECT_EQ(h.test->tickCount(), 1u);
}

TEST(CrownRotation, OnTheTallScreenTheRingHoldsTheArrowAndCheckMark)
{
    for (int64_t variant : {0, 1}) {
        // Set before the harness builds the controller, so that its views are made and laid out
        // for this variant.
        CWDeviceVariant::setVariantForTesting(variant);
        CrownTestHarness h;
        h.show();
        h.run(params({"Up"}));
        // run() sets the test up after show() has already done a layout, so the frames are brought
        // up to date before they are measured.
        h.window->layoutIfNeeded();
        auto ring = h.test->ringView()->frame();
        auto screen = h.window->bounds();
        EXPECT_EQ(ring.size.width, variant ? 122 : 106);
        EXPECT_LE(ring.maxY(), screen.maxY());
        for (auto frame : {h.test->arrowView()->frame(), h.test->checkAnimationView()->frame()}) {
            EXPECT_GE(frame.minY(), ring.minY()) << variant;
            EXPECT_LE(frame.maxY(), ring.maxY()) << variant;
        }
        EXPECT_LE(h.test->testLabel()->frame().maxY(), ring.minY());
        EXPECT_GE(h.test->testLabel()->frame().minY(), 0);
    }
    // Removes the override, which would otherwise reach later tests in the same process.
    CWDeviceVariant::setVariantForTesting(std::nullopt);
}
