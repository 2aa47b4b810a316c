/*
 * Runs the player against a hub in the same process, with a second client standing in for the test
 * process that receives the steps. Time is virtual: a test gives scripts, posts notifications,
 * advances the clock by hand and compares the recorded steps, each stamped with the seconds since
 * start. Work on the queues has to be drained at the right moments, which post and steps do for
 * their callers; after a direct play the test does it itself.
 */
#include <sim/watchd/WearerPlayer.h>

#include <Core/Json.h>
#include <Core/VirtualClock.h>
#include <System/FrontWindow.h>
#include <System/LocalChannel.h>
#include <sim/watchd/WearerScriptReader.h>
#include <gtest/gtest.h>
#include <mutex>

using namespace watchd;

namespace {

// One watch in a test: a hub, a test process (its substitutes record the steps that reach them, with their
// virtual time since the test began) and the player as another client of the hub.
struct Watch : ::testing::Test {
    core::VirtualTime time;
    std::shared_ptr<sys::SystemHub> hub = sys::SystemHub::create();
    std::shared_ptr<sys::LocalChannel> process = sys::LocalChannel::create(hub, {100, 501, "Diagnostic-9003"});
    std::shared_ptr<sys::WearerDispatch> dispatch = sys::WearerDispatch::create(process);
    std::shared_ptr<sys::DistributedNotificationCenter> center = sys::DistributedNotificationCenter::create(process);
    std::shared_ptr<WearerPlayer> player = WearerPlayer::create(sys::LocalChannel::create(hub, {1, 501, "watchd"}));
    std::shared_ptr<core::DispatchQueue> substitutes = core::DispatchQueue::create("test.substitutes");
    std::mutex mutex;
    std::vector<std::string> played;
    double start = 0;

    void SetUp() override
    {
        for (const char* action : {"tap", "crown", "button", "press"})
            dispatch->addHandler(action, substitutes, [this](const sys::WearerStep& s) {
                std::lock_guard lock(mutex);
                // Each record is one string of time, action and fields, so comparing the lists
                // checks order, timing and values together.
                std::string what = s.action;
                for (const auto& [k, v] : s.fields)
                    what += " " + k + "=" + (v.isString() ? *v.ifString() : core::Json::write(v));
                char at[32];
                std::snprintf(at, sizeof at, "%.2f ", time.monotonic() - start);
                played.push_back(at + what);
            });
        sys::FrontWindow(process).windowDidBecomeKeyAndVisible(1);
    }
    WearerScript script(const char* json)
    {
        std::string error;
        auto s = WearerScriptReader::parse(json, &error);
        EXPECT_TRUE(s) << error;
        // A script that does not parse fails the test but does not end it; the empty script then
        // plays no steps.
        return s.value_or(WearerScript{});
    }
    void post(const char* name, core::Dictionary info)
    {
        center->post(name, "", info);
        // Lets the blocks already on the player's queue finish, so the player has taken in the
        // post before the clock moves.
        player->queue()->sync([] {});
    }
    void beginTest(int64_t identifier)
    {
        // Set before the post, so recorded times count from the moment the player takes as the
        // test's start.
        start = time.monotonic();
        post(sys::WearerDispatch::kTestStartedNotification, {{"identifier", identifier}});
    }
    std::vector<std::string> steps()
    {
        substitutes->sync([] {});
        std::lock_guard lock(mutex);
        return played;
    }
};

}

TEST_F(Watch, TimedStepsPlayFromTheTestsStartAndFromThePreviousStep)
{
    player->setScript(9003, script(R"({"steps": [
        {"after": 0.5, "action": "tap", "point": [10, 20]},
        {"after": 1, "action": "crown", "degrees": 360},
        {"action": "wait", "seconds": 2},
        {"after": 0.5, "action": "tap", "point": [1, 2]},
        {"after": 1, "from": "start", "action": "tap", "point": [3, 4]}]})"));
    player->setScript(std::nullopt, script(R"({"steps": [{"action": "tap", "point": [9, 9]}]})"));
    player->playOnTestStart();
    // The test then starts 5 seconds after the scripts were given, so times counted from their
    // registration would show.
    time.advance(5);
    EXPECT_TRUE(steps().empty()) << "nothing before a test starts";

    beginTest(9003);
    // The crown turns at 0.5 + 1 = 1.5. The wait fires then and moves the base to 3.5, so the next
    // tap is at 4.0. The last tap was due at 1, already past, and follows at once.
    time.advance(10);
    EXPECT_EQ(steps(), (std::vector<std::string>{"0.50 tap point=[10,20]", "1.50 crown degrees=360",
                                                  "4.00 tap point=[1,2]", "4.00 tap point=[3,4]"}))
        << "a wait delays the next step; \"from\": \"start\" counts from the test's start";
    EXPECT_FALSE(player->isPlaying());
    auto outcomes = player->outcomes();
    // Five outcomes for four recorded steps: the wait has an outcome but is not sent to the
    // process.
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_EQ(outcomes[2].what, "played");

    played.clear();
    beginTest(4154);   // a test without a script of its own gets the one for any test
    time.advance(1);
    EXPECT_EQ(steps(), std::vector<std::string>{"0.00 tap point=[9,9]"});
}

TEST_F(Watch, LaterStartsOfATestPlayTheScriptsGivenForThemInTurn)
{
    // A session starts the same test more than once (a pass, then a run the host cancels, then one the wearer
    // skips): each start takes its own script, a start given none plays nothing, the last one stays.
    player->setScript(9003, script(R"({"steps": [{"action": "tap", "point": [1, 1]}]})"));
    player->setScript(9003, std::nullopt);
    player->setScript(9003, script(R"({"steps": [{"action": "tap", "point": [3, 3]}]})"));
    player->setScript(std::nullopt, script(R"({"steps": [{"action": "tap", "point": [9, 9]}]})"));
    player->playOnTestStart();
    std::vector<std::vector<std::string>> perStart;
    // Starts 0 to 3 take scripts 0, 1, 2 and 2. The empty one at index 1 gives no steps; it does
    // not fall back to the script for any test.
    for (int run = 0; run < 4; ++run) {
        played.clear();
        beginTest(9003);
        time.advance(1);
        perStart.push_back(steps());
    }
    EXPECT_EQ(perStart, (std::vector<std::vector<std::string>>{
                            {"0.00 tap point=[1,1]"}, {}, {"0.00 tap point=[3,3]"}, {"0.00 tap point=[3,3]"}}));
}

TEST_F(Watch, TriggeredStepsWaitForTheirEventOrTextAndTakeTheEventsValues)
{
    start = time.monotonic();
    player->play(script(R"({"steps": [
        {"on": {"event": "PresselTargetAppeared"}, "after": 0.25, "action": "press", "point": ["$x", "$y"]},
        {"on": {"text": "TAP_ME"}, "action": "tap", "point": [5, 5]},
        {"on": {"event": "Never", "timeout": 2}, "action": "tap", "point": [6, 6]},
        {"on": {"event": "Other"}, "action": "tap", "point": ["$missing", 1]},
        {"action": "crown", "degrees": 90}]})"));
    // play is asynchronous: the run must start before the clock moves, or its time zero would be
    // late.
    player->queue()->sync([] {});
    time.advance(3);
    EXPECT_TRUE(steps().empty()) << "the first step waits for its event";

    // Posted at 3, so with its delay of 0.25 the step is due at 3.25: not yet at 3.2, done by 3.3.
    post(sys::WearerDispatch::kTestAutomationNotification,
         {{"kind", "event"}, {"name", "PresselTargetAppeared"}, {"info", core::Dictionary{{"x", 40.5}, {"y", 60}}}});
    time.advance(0.2);
    EXPECT_TRUE(steps().empty()) << "after counts from the trigger";
    time.advance(0.1);
    EXPECT_EQ(steps(), std::vector<std::string>{"3.25 press point=[40.5,60]"});

    post(sys::WearerDispatch::kScreenStateNotification, {{"texts", core::Array{"SOMETHING"}}});
    time.advance(1);
    EXPECT_EQ(steps().size(), 1u);
    post(sys::WearerDispatch::kScreenStateNotification, {{"texts", core::Array{"SOMETHING", "TAP_ME"}}});
    time.advance(0);
    time.advance(2.5);   // the third step's trigger never comes: skipped after its time-out
    // The third step was given up at 4.3 + 2 = 6.3. This event comes at 6.8, and the step it
    // triggers sets the base time before its missing value is noticed, so the last step plays at
    // 6.8.
    post(sys::WearerDispatch::kTestAutomationNotification, {{"kind", "event"}, {"name", "Other"}, {"info", core::Dictionary{}}});
    time.advance(1);
    EXPECT_EQ(steps(), (std::vector<std::string>{"3.25 press point=[40.5,60]", "4.30 tap point=[5,5]",
                                                  "6.80 crown degrees=90"}));
    auto outcomes = player->outcomes();
    ASSERT_EQ(outcomes.size(), 5u);
    EXPECT_EQ(outcomes[2].what, "skipped: its trigger did not come in time");
    EXPECT_EQ(outcomes[3].what, "skipped: the event's info has no number \"missing\"");
}

TEST_F(Watch, ButtonPressesAreDownUpAndTheGestureAndTheScriptsTimeOutStopsIt)
{
    start = time.monotonic();
    player->play(script(R"({"timeout": 3, "steps": [
        {"action": "button", "button": "side", "event": "press"},
        {"after": 0.5, "action": "button", "button": "crown", "event": "long", "hold": 1},
        {"after": 5, "action": "tap", "point": [1, 1]}]})"));
    player->queue()->sync([] {});
    // The crown press is timed from the start of the side press, not its release. The tap is due
    // at 0.5 + 5 = 5.5, after the time-out at 3; running on to 10 shows that it does not slip
    // through.
    time.advance(10);
    EXPECT_EQ(steps(), (std::vector<std::string>{
                           "0.00 button button=side event=down", "0.10 button button=side event=up",
                           "0.10 button button=side event=press", "0.50 button button=crown event=down",
                           "1.50 button button=crown event=long", "1.50 button button=crown event=up"}));
    auto outcomes = player->outcomes();
    ASSERT_EQ(outcomes.size(), 3u);
    EXPECT_EQ(outcomes[2].what, "skipped: the script's time-out passed");
}

TEST_F(Watch, AfterAWaitATriggerIsLookedForOnlyOnceTheWaitIsOver)
{
    start = time.monotonic();
    // Shown before the script starts, and still counts: a new run forgets events but keeps texts.
    post(sys::WearerDispatch::kScreenStateNotification, {{"texts", core::Array{"TAP_ME"}}});
    player->play(script(R"({"steps": [
        {"action": "wait", "seconds": 2},
        {"on": {"text": "TAP_ME", "timeout": 1}, "action": "tap", "point": [1, 1]},
        {"action": "wait", "seconds": 2},
        {"on": {"text": "TAP_ME", "timeout": 1}, "action": "tap", "point": [2, 2]}]})"));
    player->queue()->sync([] {});
    // The trigger's time-out of 1 runs from the end of the wait at 2. Counted from 0, it would
    // have skipped the step by now.
    time.advance(1.5);
    EXPECT_TRUE(steps().empty()) << "the text is there, but the wait is not over";
    time.advance(1);
    EXPECT_EQ(steps(), std::vector<std::string>{"2.00 tap point=[1,1]"});
    post(sys::WearerDispatch::kScreenStateNotification, {{"texts", core::Array{}}});
    time.advance(1);
    post(sys::WearerDispatch::kScreenStateNotification, {{"texts", core::Array{"TAP_ME"}}});   // gone, back before the wait's end
    // The second wait began at 2 and ends at 4. The text is back at 3.5, fires nothing then, and
    // is found when the step is armed at 4.
    time.advance(3);
    EXPECT_EQ(steps(), (std::vector<std::string>{"2.00 tap point=[1,1]", "4.00 tap point=[2,2]"}));
    EXPECT_FALSE(player->isPlaying());
}
