/*
 * Drives the test controller through whole runs on a simulated watch with a virtual clock, and
 * checks the status code, the recorded taps, the posted events, the timers and the backlight.
 * AccuracyRun does the common work: it validates the parameters, sets up and starts the
 * controller, injects touches and tears everything down. Target order is random, so the tests read
 * the square's current place or the shuffled inputs instead of assuming the order given. Most
 * behaviour is laid out in case tables, one fresh run per case.
 */
#include <Testery/Common/testing/DAAlertChoice.h>
#include <Testery/Common/testing/DATouchTestWatch.h>
#include <Testery/Diagnostic-3904/TouchAccuracyViewController.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Makes two inherited members public so that the tests can look at the backlight assertion and the
// timer.
class Probe : public TouchAccuracyViewController {
public:
    using DAInteractiveTestController::backlightAssertion;
    using DAInteractiveTestController::timerIsArmed;
};

// Builds a parameter dictionary from x and y pairs. Coordinates are passed as core::Value so that
// a test can choose between integers and fractions.
core::Dictionary parameters(std::vector<std::pair<core::Value, core::Value>> positions, double width = 20,
                            double height = 20, core::Dictionary extra = {})
{
    core::MutableArray list;
    for (const auto& [x, y] : positions)
        list.append(core::Dictionary{{"xPos", x}, {"yPos", y}});
    // The extra entries go in first, so the block size and positions set below win if a key occurs
    // twice.
    core::MutableDictionary d(extra);
    d.set("blockWidth", width);
    d.set("blockHeight", height);
    d.set("positions", list.build());
    return d.build();
}

// One touch accuracy test on the simulated watch, driven by touches under the virtual clock.
class AccuracyRun {
public:
    // Declared before the controller, so the simulated watch exists before the controller is made
    // and outlives it.
    DATouchTestWatch watch;
    // Held by shared_ptr because start() takes a weak pointer to the controller through
    // sharedSelf().
    std::shared_ptr<Probe> test = std::make_shared<Probe>();
    std::unique_ptr<ui::TouchInjector> touches;

    // Leaves the test started, with its first target shown. A power value of nullopt stands for a
    // watch that gives no answer about its power.
    explicit AccuracyRun(const core::Dictionary& parameters, std::optional<bool> power = true) : watch(power)
    {
        auto inputs = std::make_shared<TouchAccuracyInputs>();
        EXPECT_TRUE(inputs->validateAndInitializeParameters(parameters));
        test->setupWithInputs(inputs, nullptr);
        test->start();
        // The injector is made after start(), once the view has its square and recognizer.
        touches = std::make_unique<ui::TouchInjector>(test->view());
        // Runs whatever is already due without moving the clock on.
        watch.time.advance(0);
    }
    ~AccuracyRun()
    {
        touches->cancelAll();   // a finger still down would keep its recognizers and itself alive
        touches.reset();
        test->teardown();
    }
    ui::Point target() const { return test->targetView()->center(); }
    // A press that begins at `from` (relative to the current target's centre), moves to `to` and lifts.
    void press(ui::Point from, std::optional<ui::Point> to = std::nullopt, bool cancelled = false)
    {
        // Read once, before the touch: the lift moves the square on, and both points have to refer
        // to the same target.
        auto centre = target();
        touches->down({centre.x + from.x, centre.y + from.y});
        if (to)
            touches->move({centre.x + to->x, centre.y + to->y});
        if (cancelled)
            touches->cancelAll();
        else
            touches->up();
        watch.time.advance(0);
    }
    core::Array allTaps() const
    {
        // Gives an empty array when the result has no taps at all, as after a power failure, so
        // callers can compare sizes without a check.
        auto taps = test->result()->data().find("allTaps");
        return taps && taps->ifArray() ? *taps->ifArray() : core::Array{};
    }
    // The fallback equals no status that the tests expect, so a missing code fails the comparison.
    int64_t status() const { return test->result()->statusCode().value_or(-99999); }
};

bool hitOf(const core::Value& entry)
{
    return entry.ifDictionary()->find("hit")->boolValue();
}

}

// Each case plays a script of presses, one per position, and compares the status and every
// recorded tap. The edge cases pin down the half-open square: with its centre at (40, 60) and a
// size of 20 it covers x from 30 up to but not including 50, so a press at 30 hits and one at 50
// misses.
TEST(TouchAccuracy, PressScriptsGiveTheirStatusAndTaps)
{
    struct Press {
        ui::Point from;
        std::optional<ui::Point> to = std::nullopt;
        bool cancelled = false;
    };
    // Each entry of hits belongs to the press with the same index, in the order in which they are
    // made.
    struct Case {
        const char* name;
        size_t positions;
        double width, height;
        std::vector<Press> presses;
        int64_t status;
        std::vector<bool> hits;
    };
    // An offset of 30 clears the square, whose half width is 10. With a width of 0 the range of x
    // is empty, so even a press on the exact centre misses.
    const Case cases[] = {
        {"three hits", 3, 20, 20, {{{0, 0}}, {{0, 0}}, {{0, 0}}}, 0, {true, true, true}},
        {"one miss among three", 3, 20, 20, {{{0, 0}}, {{30, 0}}, {{0, 0}}}, 1, {true, false, true}},
        {"begins inside, lifts far outside", 1, 20, 20, {{{0, 0}, ui::Point{70, 70}}}, 0, {true}},
        {"begins outside, slides onto it", 1, 20, 20, {{{-30, 0}, ui::Point{0, 0}}}, 1, {false}},
        {"left and top edge", 1, 20, 20, {{{-10, -10}}}, 0, {true}},
        {"right edge", 1, 20, 20, {{{10, 0}}}, 1, {false}},
        {"bottom edge", 1, 20, 20, {{{0, 10}}}, 1, {false}},
        {"no width: never hit", 2, 0, 20, {{{0, 0}}, {{0, 0}}}, 1, {false, false}},
        {"a cancelled press counts as lifted", 1, 20, 20, {{{0, 0}, std::nullopt, true}}, 0, {true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<core::Value, core::Value>> list;
        // Gives (40, 60), (70, 100) and (100, 140) for three positions, all different, so a tap
        // recorded against the wrong target shows up.
        for (size_t i = 0; i < c.positions; ++i)
            list.push_back({core::Value(40.0 + 30 * i), core::Value(60.0 + 40 * i)});
        AccuracyRun run(parameters(list, c.width, c.height));
        std::vector<ui::Point> shown;
        for (const auto& p : c.presses) {
            // The test must still be running before each press, which shows that it ends with the
            // last tap and not earlier.
            ASSERT_FALSE(run.test->hasEnded());
            // Noted before the press, because the lift moves the square and the random order
            // cannot be known beforehand.
            shown.push_back(run.target());
            run.press(p.from, p.to, p.cancelled);
        }
        ASSERT_TRUE(run.test->isFinished());
        EXPECT_EQ(run.status(), c.status);
        auto taps = run.allTaps();
        ASSERT_EQ(taps.size(), c.hits.size());
        for (size_t i = 0; i < taps.size(); ++i) {
            const auto& entry = *taps[i].ifDictionary();
            EXPECT_EQ(hitOf(taps[i]), c.hits[i]) << i;
            EXPECT_EQ(entry.find("targetX")->doubleValue(), shown[i].x);
            EXPECT_EQ(entry.find("targetY")->doubleValue(), shown[i].y);
            // The recorded point is where the press began, even in the cases that slide elsewhere
            // before lifting.
            EXPECT_EQ(entry.find("tapX")->doubleValue(), shown[i].x + c.presses[i].from.x);
            EXPECT_EQ(entry.find("tapY")->doubleValue(), shown[i].y + c.presses[i].from.y);
        }
    }
}

// Follows one run target by target. The square, the announced event and the shuffled inputs must
// agree at each step.
TEST(TouchAccuracy, TargetsFollowTheShuffledPositionsAndAreAnnounced)
{
    // 150.5 is exact in single precision, so the rounded coordinates can be compared for equality
    // with the given ones.
    AccuracyRun run(parameters({{core::Value(30), core::Value(40)}, {core::Value(100), core::Value(120)},
                                {core::Value(150.5), core::Value(200)}},
                               24, 16, {{"noInputTimeout", 12}}));
    auto configuration = run.watch.configuration();
    ASSERT_TRUE(configuration);
    // Compares with the inputs after the shuffle, so the test fails if the configuration is posted
    // in the original order.
    EXPECT_EQ(*configuration->find("positions"), core::Value(run.test->inputs()->positions()));
    EXPECT_EQ(configuration->find("blockWidth")->doubleValue(), 24);
    EXPECT_EQ(configuration->find("noInputTimeout")->doubleValue(), 12);
    // The key was not given, so this checks that the default is posted too.
    EXPECT_EQ(*configuration->find("connectedToPowerRequired"), core::Value(false));
    for (size_t i = 0; i < 3; ++i) {
        auto position = *run.test->inputs()->positions()[i].ifDictionary();
        EXPECT_EQ(run.target().x, position.find("xPos")->doubleValue());
        EXPECT_EQ(run.target().y, position.find("yPos")->doubleValue());
        auto events = run.watch.events("TapTargetAppeared");
        // One event per target so far: the first comes from start(), each later one from the tap
        // before it.
        ASSERT_EQ(events.size(), i + 1);
        EXPECT_EQ(events.back().find("x")->doubleValue(), run.target().x);
        EXPECT_EQ(events.back().find("y")->doubleValue(), run.target().y);
        EXPECT_EQ(events.back().find("width")->doubleValue(), 24);
        EXPECT_EQ(events.back().find("height")->doubleValue(), 16);
        EXPECT_EQ(run.test->view()->subviews().size(), 1u) << "the square alone";
        run.press({0, 0});
    }
    EXPECT_EQ(run.status(), 0);
    EXPECT_EQ(run.watch.events("TapTargetAppeared").size(), 3u) << "nothing after the last target";
}

// Checks that the shuffle reaches all orders about equally often, and that it copes with an empty
// list.
TEST(TouchAccuracy, EveryOrderOfThreeTargetsComesUp)
{
    core::Array three{core::Value(1), core::Value(2), core::Value(3)};
    std::map<std::string, int> seen;
    // Six orders in 600 rounds make 100 expected for each. The standard deviation is about 9, so
    // the limits of 50 and 150 lie more than five deviations away and a chance failure is very
    // unlikely.
    for (int i = 0; i < 600; ++i)
        ++seen[TouchAccuracyViewController::shuffledPositions(three).description()];
    // Three distinct values have 3! = 6 orders, and the text of each array serves as its key.
    ASSERT_EQ(seen.size(), 6u);
    for (const auto& [order, count] : seen) {
        EXPECT_GT(count, 50) << order;
        EXPECT_LT(count, 150) << order;
    }
    EXPECT_TRUE(TouchAccuracyViewController::shuffledPositions({}).empty());
}

// Two targets are tapped and three are left when the time runs out. The missing ones must follow
// in the shuffled order, with null tap points.
TEST(TouchAccuracy, PartialInputTimeOutListsTheTargetsNeverTapped)
{
    AccuracyRun run(parameters({{core::Value(10), core::Value(20)}, {core::Value(30), core::Value(40)},
                                {core::Value(50), core::Value(60.25)}, {core::Value(70), core::Value(80)},
                                {core::Value(90), core::Value(100)}},
                               20, 20, {{"partialInputTimeout", 3}}));
    run.press({0, 0});
    run.press({0, 0});
    // Touching down does not restart the timer, so the three seconds still count from the second
    // lift.
    run.touches->down(run.target());   // a press on the third target begins, and is never lifted
    // Stops just short of the limit, then crosses it, which shows that the wait is neither shorter
    // nor longer than asked.
    run.watch.time.advance(2.9);
    EXPECT_FALSE(run.test->hasEnded());
    run.watch.time.advance(0.1);
    ASSERT_TRUE(run.test->isFinished());
    EXPECT_EQ(run.status(), 1);
    auto taps = run.allTaps();
    ASSERT_EQ(taps.size(), 5u);
    // Entries 0 and 1 are the completed taps, so the untapped positions keep their own indexes 2
    // to 4.
    for (size_t i = 2; i < 5; ++i) {
        const auto& entry = *taps[i].ifDictionary();
        const auto& position = *run.test->inputs()->positions()[i].ifDictionary();
        EXPECT_TRUE(entry.find("tapX")->isNull());
        EXPECT_TRUE(entry.find("tapY")->isNull());
        EXPECT_EQ(*entry.find("targetX"), *position.find("xPos")) << "exactly as given";
        EXPECT_EQ(*entry.find("targetY"), *position.find("yPos"));
        // 60.25 stands among integers, so this also catches a coordinate that was turned into a
        // floating-point number on the way.
        EXPECT_EQ(entry.find("targetX")->isInteger(), position.find("xPos")->isInteger());
        EXPECT_FALSE(hitOf(taps[i]));
    }
}

// A wait of zero is due as soon as the clock is run. It must end a test that has targets left, but
// not spoil one whose last tap has just been made.
TEST(TouchAccuracy, PartialInputTimeOutOfZero)
{
    struct Case {
        size_t positions;
        int64_t status;
        size_t entries;
    };
    // With two positions, the first tap arms the timer and the second target times out: status 1
    // and two entries. With one position the tap itself ends the test with 0 before the timer can
    // fire.
    for (const auto& c : {Case{2, 1, 2}, Case{1, 0, 1}}) {
        // All positions are the same, so the shuffle makes no difference.
        std::vector<std::pair<core::Value, core::Value>> list(c.positions, {core::Value(50), core::Value(50)});
        AccuracyRun run(parameters(list, 20, 20, {{"partialInputTimeout", 0}}));
        run.press({0, 0});
        run.watch.time.advance(0);
        ASSERT_TRUE(run.test->isFinished()) << c.positions;
        EXPECT_EQ(run.status(), c.status) << c.positions;
        EXPECT_EQ(run.allTaps().size(), c.entries);
    }
}

// Lets the no-input wait run out twice: RETRY must bring back the same target with a full wait,
// and CONTINUE must end with every target untapped.
TEST(TouchAccuracy, NoInputAlertRetryKeepsTheTargetContinueGivesUp)
{
    AccuracyRun run(parameters({{core::Value(40), core::Value(50)}, {core::Value(80), core::Value(90)}}, 20, 20,
                               {{"noInputTimeout", 10}}));
    auto first = run.target();
    // 9.9 and then 0.1 seconds reach the limit of 10 from just below, so an alert that comes too
    // early is noticed.
    run.watch.time.advance(9.9);
    EXPECT_EQ(run.test->presentedViewController(), nullptr);
    run.watch.time.advance(0.1);
    ASSERT_NE(run.test->presentedViewController(), nullptr);
    EXPECT_FALSE(run.test->timerIsArmed()) << "no timer while the alert is shown";
    chooseAlertAction(run.test, 0);   // RETRY: the full wait again, same target
    EXPECT_TRUE(run.test->timerIsArmed());
    ASSERT_TRUE(run.test->backlightAssertion());
    // The backlight is held again for the whole no-input time, not for the shorter rest of an
    // earlier wait.
    EXPECT_EQ(run.test->backlightAssertion()->timeoutSeconds(), 10);
    EXPECT_EQ(run.target().x, first.x);
    EXPECT_EQ(run.test->totalTaps(), 0);
    // Counts from the RETRY, not from the start, so the second alert is due only after another 10
    // seconds.
    run.watch.time.advance(9.9);
    EXPECT_EQ(run.test->presentedViewController(), nullptr);
    run.watch.time.advance(0.1);
    chooseAlertAction(run.test, 1);   // CONTINUE
    ASSERT_TRUE(run.test->isFinished());
    EXPECT_EQ(run.status(), 1);
    auto taps = run.allTaps();
    // No tap was completed, so the list starts at index 0 and holds both positions.
    ASSERT_EQ(taps.size(), 2u);
    EXPECT_TRUE(taps[0].ifDictionary()->find("tapX")->isNull());
    EXPECT_TRUE(taps[1].ifDictionary()->find("tapX")->isNull());
}

// Without positions the square still shows and can be tapped once. That single tap decides the
// status, while CONTINUE leaves the list of taps empty.
TEST(TouchAccuracy, AnEmptyPositionListLeavesTheSquareAtItsFirstPlace)
{
    struct Case {
        const char* name;
        std::optional<ui::Point> tap;   // nothing: CONTINUE on the alert
        int64_t status;
        size_t entries;
    };
    const Case cases[] = {
        {"hit", ui::Point{5, 5}, 0, 1},
        {"miss", ui::Point{40, 40}, 1, 1},
        {"continue", std::nullopt, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccuracyRun run(parameters({}, 20, 30, {{"noInputTimeout", 5}}));
        // A square of 20 by 30 at the origin has its centre at (10, 15).
        EXPECT_EQ(run.target().x, 10);
        EXPECT_EQ(run.target().y, 15);
        if (c.tap) {
            // These are points in the view, not offsets from the centre: (5, 5) lies inside the
            // square and (40, 40) outside.
            run.touches->down(*c.tap);
            run.touches->up();
        } else {
            run.watch.time.advance(5);
            chooseAlertAction(run.test, 1);
        }
        run.watch.time.advance(0);
        ASSERT_TRUE(run.test->isFinished());
        EXPECT_EQ(run.status(), c.status);
        EXPECT_EQ(run.allTaps().size(), c.entries);
    }
}

// The assertion's time-out must change together with the timer: 12 seconds while no tap has been
// made, 4 after the first, and no assertion once the test has ended.
TEST(TouchAccuracy, BacklightFollowsTheTimeOuts)
{
    AccuracyRun run(parameters({{core::Value(40), core::Value(50)}, {core::Value(80), core::Value(90)}}, 20, 20,
                               {{"noInputTimeout", 12}, {"partialInputTimeout", 4}}));
    ASSERT_TRUE(run.test->backlightAssertion());
    EXPECT_EQ(run.test->backlightAssertion()->timeoutSeconds(), 12);
    EXPECT_EQ(run.test->backlightAssertion()->reason(), TouchAccuracyViewController::kBacklightReason);
    run.press({0, 0});
    EXPECT_EQ(run.test->backlightAssertion()->timeoutSeconds(), 4);
    run.press({0, 0});
    EXPECT_FALSE(run.test->backlightAssertion()) << "dropped by the end";
}

// Each case starts with a given power state, then changes it. The state matters only when external
// power is required; then losing it, or not being able to tell, ends the test with -2.
TEST(TouchAccuracy, ExternalPowerRule)
{
    struct Case {
        const char* name;
        bool required;
        std::optional<bool> powerAtStart;
        std::function<void(DATouchTestWatch&)> then;
        std::optional<int64_t> status;   // nothing: still running
    };
    auto unplug = [](DATouchTestWatch& w) { w.setCharger(false); };
    auto full = [](DATouchTestWatch& w) { w.setCharger(true, 1.0f); };
    auto charging = [](DATouchTestWatch& w) { w.setCharger(true, 0.4f); };
    auto undetermined = [](DATouchTestWatch& w) { w.postUndeterminedBatteryState(); };
    auto nothing = [](DATouchTestWatch&) {};
    const Case cases[] = {
        {"not required: off power runs", false, false, nothing, std::nullopt},
        {"not required: unplugging is not watched", false, true, unplug, std::nullopt},
        {"required, off power at start", true, false, nothing, -2},
        {"required, no power answer", true, std::nullopt, nothing, -2},
        {"required, on power", true, true, nothing, std::nullopt},
        {"required, charging", true, true, charging, std::nullopt},
        {"required, full", true, true, full, std::nullopt},
        {"required, unplugged", true, true, unplug, -2},
        {"required, undetermined", true, true, undetermined, -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccuracyRun run(parameters({{core::Value(40), core::Value(50)}}, 20, 20,
                                   {{"connectedToPowerRequired", c.required}}),
                        c.powerAtStart);
        // Checked before the change, so a run that already ended at the start is expected not to
        // watch the battery.
        EXPECT_EQ(run.test->watchesBattery(), c.required && !run.test->hasEnded());
        c.then(run.watch);
        if (!c.status) {
            EXPECT_FALSE(run.test->hasEnded());
            continue;
        }
        ASSERT_TRUE(run.test->isFinished()) << "finished at once";
        // The clock is not advanced after the change, so the end has to happen within the
        // notification itself.
        EXPECT_EQ(run.status(), *c.status);
        // A power failure reports the status alone, without taps or device data.
        EXPECT_TRUE(run.test->result()->data().empty());
        EXPECT_FALSE(run.test->watchesBattery());
        EXPECT_FALSE(ui::Device::current()->isBatteryMonitoringEnabled());
    }
}

TEST(TouchAccuracy, ResultDescribesTheDevice)
{
    AccuracyRun run(parameters({{core::Value(40), core::Value(50)}}));
    run.press({0, 0});
    const auto& data = run.test->result()->data();
    EXPECT_EQ(data.find("displayResX")->doubleValue(), 184);
    EXPECT_EQ(data.find("displayResY")->doubleValue(), 224);
    EXPECT_EQ(*data.find("isCharging"), core::Value(true));
    EXPECT_EQ(*data.find("isPluggedIntoPower"), core::Value(true));
    EXPECT_NE(data.find("temperatureData")->ifDictionary(), nullptr);
    // The five device entries checked above and "allTaps" make six, so an additional key fails the
    // test.
    EXPECT_EQ(data.size(), 6u);
}

// After the end nothing changes the result: a lift after the last tap adds no tap, arms no timer and takes no
// assertion; late timers, alert actions, battery notifications and end requests are ignored.
TEST(TouchAccuracy, AfterTheEndNothingChanges)
{
    struct Case {
        const char* name;
        std::function<void(AccuracyRun&)> end;
        std::function<void(AccuracyRun&)> later;
        int64_t status;
    };
    // Each case has one step that ends the test and one that comes too late. The status must still
    // be the one set by the first.
    const Case cases[] = {
        {"a press and lift after the last tap", [](AccuracyRun& r) { r.press({0, 0}), r.press({0, 0}); },
         [](AccuracyRun& r) { r.press({0, 0}), r.press({0, 0}); }, 0},
        {"a lift of a press begun before the last tap ended",
         [](AccuracyRun& r) {
             r.press({0, 0});
             r.touches->down(r.target(), 1);   // a second finger, still down when the test ends
             r.press({0, 0});
         },
         [](AccuracyRun& r) { r.touches->up(1); }, 0},
        {"a press after the partial time-out",
         [](AccuracyRun& r) {
             // One tap is completed and a second press is held, so the 30 seconds of the
             // partial-input wait run out with the finger still down.
             r.press({0, 0});
             r.touches->down(r.target(), 0);
             r.watch.time.advance(30);
         },
         [](AccuracyRun& r) { r.touches->up(0); }, 1},
        {"CONTINUE after power loss",
         [](AccuracyRun& r) {
             // No noInputTimeout is given, so this relies on the default wait being over within 30
             // seconds.
             r.watch.time.advance(30);   // the alert
             r.watch.setCharger(false);
         },
         [](AccuracyRun& r) { chooseAlertAction(r.test, 1); }, -2},
        {"RETRY after power loss",
         [](AccuracyRun& r) {
             r.watch.time.advance(30);
             r.watch.setCharger(false);
         },
         [](AccuracyRun& r) { chooseAlertAction(r.test, 0); }, -2},
        {"a battery notification after the end", [](AccuracyRun& r) { r.press({0, 0}), r.press({0, 0}); },
         [](AccuracyRun& r) { r.watch.setCharger(false); }, 0},
        {"another request to end", [](AccuracyRun& r) { r.press({0, 0}), r.press({0, 0}); },
         [](AccuracyRun& r) { r.test->endTestWithStatusCode(-2); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        AccuracyRun run(parameters({{core::Value(40), core::Value(50)}, {core::Value(90), core::Value(120)}}, 20, 20,
                                   {{"connectedToPowerRequired", true}, {"partialInputTimeout", 30}}));
        c.end(run);
        ASSERT_TRUE(run.test->isFinished());
        // Copied before the late step, so that the comparison below is against the result as it
        // stood at the end.
        auto data = run.test->result()->data();
        auto taps = run.test->totalTaps();
        c.later(run);
        // Twice the partial-input time, enough for a timer wrongly armed by the late step to fire
        // and show its effect.
        run.watch.time.advance(60);
        EXPECT_EQ(run.status(), c.status);
        EXPECT_EQ(run.test->result()->data(), data);
        EXPECT_EQ(run.test->totalTaps(), taps);
        EXPECT_FALSE(run.test->timerIsArmed());
        EXPECT_FALSE(run.test->backlightAssertion());
        EXPECT_EQ(run.test->presentedViewController() != nullptr, false);
    }
}
