/*
 * Runs the touch response test on a simulated watch and checks its status, timing and result data.
 * The helper parameters builds a parameter dictionary from pixel regions, and ResponseRun
 * validates it, starts the test and sends touches in points. Time moves only when a test advances
 * the virtual clock, so waits are checked to a tenth of a second or finer. Advancing by 0 runs the
 * queued completion check without letting time pass, which is why it follows the touches before
 * anything is asserted.
 */
#include <Testery/Common/testing/DAAlertChoice.h>
#include <Testery/Common/testing/DATouchTestWatch.h>
#include <Testery/Diagnostic-3903/TouchResponseViewController.h>
#include <gtest/gtest.h>

namespace {

// Makes the inherited timer and backlight state public, so the tests can look at it.
class Probe : public TouchResponseViewController {
public:
    using DAInteractiveTestController::backlightAssertion;
    using DAInteractiveTestController::timerIsArmed;
};

// Regions in pixels of a 2x screen: x, y, width, height.
using Regions = std::vector<std::array<double, 4>>;

// Builds a full parameter dictionary; entries in `extra` are kept, except that the block colour
// and the touch map are set afterwards and win.
core::Dictionary parameters(const Regions& regions, core::Dictionary extra = {})
{
    core::MutableDictionary map;
    for (size_t i = 0; i < regions.size(); ++i) {
        const auto& r = regions[i];
        // Counting from 100 gives names of equal length for up to 900 regions, so they sort in the
        // order of the list and tests can index the missed regions by position.
        map.set("region" + std::to_string(100 + i),
                core::Dictionary{{"xPos", r[0]}, {"yPos", r[1]}, {"width", r[2]}, {"height", r[3]}});
    }
    core::MutableDictionary d(extra);
    // Three seconds is the wait between regions unless the caller gives another; the time steps in
    // the tests below rely on it.
    if (!d.build().contains("timeoutSeconds"))
        d.set("timeoutSeconds", 3);
    d.set("blockColor", "#FF0000");
    d.set("touchMap", map.build());
    return d.build();
}

// A 2 x 2 grid over the top of the regular screen, in pixels: each cell 100 x 100 points... in points 50 x 50.
const Regions kGrid{{0, 0, 100, 100}, {100, 0, 100, 100}, {0, 100, 100, 100}, {100, 100, 100, 100}};

// One touch response test on the simulated watch (2 pixels per point), driven by touches under the virtual clock.
class ResponseRun {
public:
    DATouchTestWatch watch;
    std::shared_ptr<Probe> test = std::make_shared<Probe>();
    std::unique_ptr<ui::TouchInjector> touches;

    // Leaves the test started and waiting for its first region, unless the power rule has already
    // ended it. Parameters that fail validation are reported here as a test failure.
    explicit ResponseRun(const core::Dictionary& parameters, std::optional<bool> power = true) : watch(power)
    {
        auto inputs = std::make_shared<TouchResponseInputs>();
        EXPECT_TRUE(inputs->validateAndInitializeParameters(parameters));
        test->setupWithInputs(inputs, nullptr);
        test->start();
        // The injector sends its touches to the test's view, so it is made after set-up and start.
        touches = std::make_unique<ui::TouchInjector>(test->view());
        watch.time.advance(0);
    }
    // The order matters: fingers are lifted and the injector is released while the test's view is
    // still in use, and only then is the test torn down.
    ~ResponseRun()
    {
        touches->cancelAll();   // a finger still down would keep its recognizers and itself alive
        touches.reset();
        test->teardown();
    }
    // Presses and lifts at one point, so the test examines that point twice; the second look finds
    // the region already painted.
    void tap(ui::Point point, int finger = 0)
    {
        touches->down(point, finger);
        touches->up(finger);
        watch.time.advance(0);
    }
    size_t painted() const
    {
        size_t n = 0;
        for (const auto& region : test->touchRegions())
            n += region->tag() == TouchResponseViewController::kTouchedTag;
        return n;
    }
    // Gives an empty list both for a result without the key and for a key with nothing in it, so a
    // test that needs the key has to look for it separately.
    core::Array missed() const
    {
        auto list = test->result()->data().find("missedRegions");
        return list && list->ifArray() ? *list->ifArray() : core::Array{};
    }
    // A missing status becomes a number that no test expects, so the comparison fails instead of
    // reading an empty optional.
    int64_t status() const { return test->result()->statusCode().value_or(-99999); }
};

}

TEST(TouchResponse, OneRegionEndsWithZeroHalfASecondLate)
{
    ResponseRun run(parameters({{100, 50, 40, 20}}));
    auto frame = run.test->touchRegions().at(0)->frame();
    EXPECT_EQ(frame, (ui::Rect{{50, 25}, {20, 10}})) << "pixels to points at 2x";
    // The region covers x 50 to 70 and y 25 to 35 in points, so this is inside it. As the only
    // region, it completes the test.
    run.tap({55, 30});
    EXPECT_TRUE(run.test->hasEnded());
    EXPECT_EQ(run.status(), 0);
    EXPECT_TRUE(run.missed().empty());
    EXPECT_FALSE(run.test->isFinished());
    // The two steps add up to kFinishDelay: at 0.49 s the test has ended but is not finished, at
    // 0.5 s it is.
    run.watch.time.advance(0.49);
    EXPECT_FALSE(run.test->isFinished());
    run.watch.time.advance(0.01);
    EXPECT_TRUE(run.test->isFinished());
    EXPECT_EQ(run.test->touchRegions().at(0)->backgroundColor(), ui::Color::fromHex("FF0000"));
}

TEST(TouchResponse, ASlidingFingerPaintsEveryRegionAndEndsWhileDown)
{
    // At 2x the regions start at x 0, 50 and 100 points and are 50 wide, so x 10, 60 and 110 fall
    // in one each.
    ResponseRun run(parameters({{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}}));
    run.touches->down({10, 10});
    run.touches->move({60, 10});
    run.watch.time.advance(0);
    EXPECT_EQ(run.painted(), 2u);
    EXPECT_FALSE(run.test->hasEnded());
    run.touches->move({110, 10});
    run.watch.time.advance(0);
    EXPECT_TRUE(run.test->hasEnded()) << "the finger is still down";
    EXPECT_EQ(run.status(), 0);
}

// Both ways to status 1 have to list the regions that no touch can reach, in the order of the map.
TEST(TouchResponse, RegionsThatCanNeverBePaintedAreMissed)
{
    struct Case {
        const char* name;
        bool continueOnAlert;   // else the region time-out after one painted region
    };
    for (const auto& c : {Case{"region time-out", false}, Case{"CONTINUE", true}}) {
        SCOPED_TRACE(c.name);
        // A region of width 0, one wholly off the screen, one wholly covered by a later one, and the one on top.
        ResponseRun run(parameters({{20, 20, 0, 40}, {1000, 1000, 20, 20}, {100, 100, 20, 20}, {90, 90, 60, 60}},
                                   {{"noInputTimeout", 5}}));
        // In points the regions are 10,10 0x20, then 500,500 10x10, then 50,50 10x10 under 45,45
        // 30x30. Nothing is painted on this path, so all four are missed.
        if (c.continueOnAlert) {
            run.tap({10, 30});   // on the zero-width region: the background
            run.watch.time.advance(5);
            // Action 1 is CONTINUE and action 0 is RETRY.
            chooseAlertAction(run.test, 1);
        } else {
            // The second tap lies in both the third and the fourth region, and the fourth is on
            // top and takes it. That paints one region and leaves three missed when the 3 s wait
            // runs out.
            run.tap({10, 10}), run.tap({55, 55});   // the background, then the covering region
            run.watch.time.advance(3);
        }
        ASSERT_TRUE(run.test->hasEnded());
        EXPECT_EQ(run.status(), 1);
        auto missed = run.missed();
        ASSERT_EQ(missed.size(), c.continueOnAlert ? 4u : 3u);
        const auto& first = *missed[0].ifDictionary();
        EXPECT_EQ(first.find("xPos")->doubleValue(), 10);
        EXPECT_EQ(first.find("yPos")->doubleValue(), 10);
        EXPECT_EQ(first.find("width")->doubleValue(), 0);
        EXPECT_EQ(first.find("height")->doubleValue(), 20);
        EXPECT_EQ(missed[2].ifDictionary()->find("xPos")->doubleValue(), 50) << "the covered one";
    }
}

TEST(TouchResponse, EachNewRegionRestartsTheWaitRepaintingDoesNot)
{
    // The first tap sets the end at 3 s and the second, at 2 s, moves it to 5 s. The repeated tap
    // at 4 s changes nothing, so the test is still running at 4.9 s and ends at 5 s.
    ResponseRun run(parameters(kGrid, {{"timeoutSeconds", 3}}));
    run.tap({10, 10});
    run.watch.time.advance(2);
    run.tap({60, 10});   // new: the wait starts again
    run.watch.time.advance(2);
    run.tap({60, 10});   // already painted: nothing
    run.watch.time.advance(0.9);
    EXPECT_FALSE(run.test->hasEnded());
    run.watch.time.advance(0.1);
    ASSERT_TRUE(run.test->hasEnded());
    EXPECT_EQ(run.status(), 1);
    EXPECT_EQ(run.missed().size(), 2u);
}

// The callbacks are called directly here, which fixes exactly which touches arrive together in one
// set.
TEST(TouchResponse, OnlyOneNewFingerIsExaminedAtItsBeginning)
{
    ResponseRun run(parameters(kGrid));
    auto root = run.test->view();
    auto a = std::make_shared<ui::Touch>(0, ui::Point{10, 10}, 0, root);
    auto b = std::make_shared<ui::Touch>(1, ui::Point{60, 10}, 0, root);
    run.test->touchesBegan({a, b}, nullptr);
    run.watch.time.advance(0);
    EXPECT_EQ(run.painted(), 1u);
    run.test->touchesMoved({b}, nullptr);
    run.watch.time.advance(0);
    EXPECT_EQ(run.painted(), 2u) << "the other paints when it moves";
    // This finger is in the third cell. The fourth stays untouched throughout, so the completion
    // check never ends the test in between.
    auto c = std::make_shared<ui::Touch>(2, ui::Point{10, 60}, 0, root);
    run.test->touchesCancelled({c}, nullptr);
    run.watch.time.advance(0);
    EXPECT_EQ(run.painted(), 2u) << "a cancellation paints nothing";
    run.test->touchesEnded({c}, nullptr);
    run.watch.time.advance(0);
    EXPECT_EQ(run.painted(), 3u) << "a lift does";
}

TEST(TouchResponse, ACancelledTouchKeepsWhatItPainted)
{
    ResponseRun run(parameters(kGrid));
    run.touches->down({10, 10});
    run.touches->move({60, 10});
    // Cancelling after the slide must neither take back the two painted cells nor paint another.
    run.touches->cancelAll();
    run.watch.time.advance(0);
    EXPECT_EQ(run.painted(), 2u);
    EXPECT_FALSE(run.test->hasEnded());
}

TEST(TouchResponse, TheBackgroundNeverStopsTheNoInputTimerButRenewsTheBacklight)
{
    ResponseRun run(parameters(kGrid, {{"noInputTimeout", 6}, {"timeoutSeconds", 2}}));
    ASSERT_TRUE(run.test->backlightAssertion());
    // At the start the assertion lasts as long as the no-input wait; the lift below shortens it to
    // the wait between regions.
    EXPECT_EQ(run.test->backlightAssertion()->timeoutSeconds(), 6);
    EXPECT_EQ(run.test->backlightAssertion()->reason(), TouchResponseViewController::kBacklightReason);
    run.watch.time.advance(3);
    // The grid ends at y 100 in points, so this hits only the root view. The no-input timer keeps
    // running from the start: 3 + 2.9 s is still quiet, 6 s brings the alert.
    run.tap({150, 200});   // below the grid
    EXPECT_EQ(run.test->backlightAssertion()->timeoutSeconds(), 2);
    run.watch.time.advance(2.9);
    EXPECT_EQ(run.test->presentedViewController(), nullptr);
    run.watch.time.advance(0.1);
    ASSERT_NE(run.test->presentedViewController(), nullptr) << "6 s after start";
    EXPECT_FALSE(run.test->timerIsArmed());
    chooseAlertAction(run.test, 0);   // RETRY: the full wait again
    EXPECT_EQ(run.test->backlightAssertion()->timeoutSeconds(), 6);
    run.watch.time.advance(5.9);
    EXPECT_EQ(run.test->presentedViewController(), nullptr);
    // Painted 5.9 s after RETRY with a wait of 2 s. One second later the 6 s mark has passed
    // without an alert, and after one more the region wait ends the test.
    run.tap({10, 10});   // the first painted region stops the no-input timer
    run.watch.time.advance(1);
    EXPECT_EQ(run.test->presentedViewController(), nullptr);
    run.watch.time.advance(1);
    EXPECT_TRUE(run.test->hasEnded()) << "the region time-out";
    EXPECT_EQ(run.status(), 1);
}

TEST(TouchResponse, AnEmptyMapAlertsAndContinueEndsWithNoMissedRegions)
{
    ResponseRun run(parameters({}, {{"noInputTimeout", 4}}));
    EXPECT_TRUE(run.test->touchRegions().empty());
    // With no regions there is nothing to paint, so the tap does not stop the no-input timer and
    // completion is never checked.
    run.tap({50, 50});
    run.watch.time.advance(4);
    chooseAlertAction(run.test, 1);
    ASSERT_TRUE(run.test->hasEnded());
    EXPECT_EQ(run.status(), 1);
    // The key itself has to be there, which missed() alone would not show.
    ASSERT_NE(run.test->result()->data().find("missedRegions"), nullptr);
    EXPECT_TRUE(run.missed().empty());
}

TEST(TouchResponse, PowerRuleAndTheDeviceKeys)
{
    {
        ResponseRun run(parameters(kGrid, {{"connectedToPowerRequired", true}}), false);
        EXPECT_TRUE(run.test->isFinished()) << "at once, without the half second";
        EXPECT_EQ(run.status(), -2);
        // Ending for lack of power leaves the result data empty, without even a list of missed
        // regions.
        EXPECT_TRUE(run.test->result()->data().empty());
    }
    {
        ResponseRun run(parameters(kGrid, {{"connectedToPowerRequired", true}}), true);
        run.tap({10, 10});
        // A further report that still has the charger connected must not end the test; only its
        // removal does.
        run.watch.setCharger(true, 1.0f);
        EXPECT_FALSE(run.test->hasEnded());
        run.watch.setCharger(false);
        EXPECT_TRUE(run.test->isFinished());
        EXPECT_EQ(run.status(), -2);
    }
    {
        ResponseRun run(parameters({{0, 0, 100, 100}}));
        run.watch.setCharger(false);
        EXPECT_FALSE(run.test->hasEnded()) << "not required: not watched";
        auto configuration = run.watch.configuration();
        ASSERT_TRUE(configuration);
        EXPECT_EQ(*configuration->find("touchMap"), core::Value(run.test->inputs()->touchMapDictionary()));
        EXPECT_EQ(*configuration->find("blockColor"), core::Value("#FF0000"));
        run.tap({10, 10});
        // The result is read without waiting out the finish delay, because it is written at the
        // first end and not at the finish.
        const auto& data = run.test->result()->data();
        EXPECT_EQ(data.find("displayResX")->doubleValue(), 184);
        EXPECT_EQ(data.find("displayResY")->doubleValue(), 224);
        EXPECT_EQ(*data.find("isPluggedIntoPower"), core::Value(false));
        EXPECT_NE(data.find("temperatureData")->ifDictionary(), nullptr);
        EXPECT_EQ(data.size(), 6u);
        EXPECT_EQ(VBTestAutomation::sharedInstance()->records().size(), 1u) << "the configuration, no events";
    }
}

// The result is written once: a completion check, a time-out, a touch or an end request after the first end
// leaves it and finishes nothing again.
TEST(TouchResponse, ALaterRequestToEndLeavesTheFirstResult)
{
    // Each case ends the test one way, then makes a second request that would have changed the
    // status or the data if it were accepted.
    struct Case {
        const char* name;
        std::function<void(ResponseRun&)> end;
        std::function<void(ResponseRun&)> later;
        int64_t status;
    };
    const Case cases[] = {
        {"touches after the last region",
         [](ResponseRun& r) {
             for (auto p : {ui::Point{10, 10}, ui::Point{60, 10}, ui::Point{10, 60}, ui::Point{60, 60}})
                 r.tap(p);
         },
         [](ResponseRun& r) { r.tap({10, 10}); }, 0},
        {"a completion check after the time-out",
         [](ResponseRun& r) {
             // One painted cell and then 3 s of quiet give status 1 with three cells missed.
             // Painting those three afterwards must not turn it into 0.
             r.tap({10, 10});
             r.watch.time.advance(3);
         },
         [](ResponseRun& r) {
             for (auto p : {ui::Point{60, 10}, ui::Point{10, 60}, ui::Point{60, 60}})
                 r.tap(p);
         },
         1},
        {"CONTINUE after the last region",
         [](ResponseRun& r) {
             r.watch.time.advance(30);   // the alert
             // The lifts go straight to the callback while the alert is up. A lift paints like any
             // other touch, so four of them complete the grid and end with 0 before CONTINUE is
             // chosen.
             r.test->touchesEnded({std::make_shared<ui::Touch>(0, ui::Point{10, 10}, 0, r.test->view())}, nullptr);
             r.test->touchesEnded({std::make_shared<ui::Touch>(0, ui::Point{60, 10}, 0, r.test->view())}, nullptr);
             r.test->touchesEnded({std::make_shared<ui::Touch>(0, ui::Point{10, 60}, 0, r.test->view())}, nullptr);
             r.test->touchesEnded({std::make_shared<ui::Touch>(0, ui::Point{60, 60}, 0, r.test->view())}, nullptr);
             r.watch.time.advance(0);
         },
         [](ResponseRun& r) { chooseAlertAction(r.test, 1); }, 0},
        {"another request to end", [](ResponseRun& r) { r.watch.time.advance(30), chooseAlertAction(r.test, 1); },
         [](ResponseRun& r) { r.test->endTestWithStatusCode(0); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResponseRun run(parameters(kGrid));
        c.end(run);
        ASSERT_TRUE(run.test->hasEnded());
        // Taken before the later request, to be compared with what the result holds afterwards.
        auto data = run.test->result()->data();
        c.later(run);
        // Ten seconds is well past the 0.5 s finish delay and the 3 s region wait, so a timer left
        // armed would have fired by now.
        run.watch.time.advance(10);
        EXPECT_TRUE(run.test->isFinished());
        EXPECT_EQ(run.status(), c.status);
        EXPECT_EQ(run.test->result()->data(), data);
        EXPECT_FALSE(run.test->timerIsArmed());
        EXPECT_FALSE(run.test->backlightAssertion());
    }
}
