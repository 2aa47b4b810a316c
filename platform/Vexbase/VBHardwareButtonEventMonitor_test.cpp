/*
 * Checks the monitor against a set of buttons made for each test and installed as the shared ones.
 * A press is answered on the test's thread, while actions land later on each monitor's queue, so
 * the tests drain that queue before they read what arrived. Plain listeners placed above, between
 * or below the monitors show how far an event travelled. Monitors are stopped before the locals
 * their actions refer to go away.
 */
#include <Core/Semaphore.h>
#include <Hardware/HardwareButtons.h>
#include <Vexbase/VBHardwareButtonEventMonitor.h>

#include <gtest/gtest.h>
#include <mutex>

using Monitor = VBHardwareButtonEventMonitor;

namespace {

// The events one monitor's targets received, in order.
class Received {
public:
    // Runs on a monitor's queue while the test's thread may be reading, hence the lock here and
    // the copy returned by `get`.
    void add(uint64_t e)
    {
        std::lock_guard lock(m_mutex);
        m_events.push_back(e);
    }
    std::vector<uint64_t> get() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<uint64_t> m_events;
};

// Waits for the completion, so the monitor is listening when this returns. The semaphore is
// captured by value and lives as long as the queued block needs it.
std::shared_ptr<Monitor> started(int priority)
{
    auto monitor = Monitor::create();
    auto ready = core::Semaphore::create();
    monitor->startWithPriority(priority, [ready] { ready->signal(); });
    ready->wait();
    return monitor;
}

// The queue is serial, so an empty synchronous block returns only after every action queued before
// it has finished.
void drain(const std::shared_ptr<Monitor>& monitor) { monitor->queue()->sync([] {}); }

// Once this returns no action of the monitor runs any more, so the locals captured by reference
// may be destroyed.
void stop(const std::shared_ptr<Monitor>& monitor)
{
    auto stopped = core::Semaphore::create();
    monitor->stopWithCompletion([stopped] { stopped->signal(); });
    stopped->wait();
}

// A watch with a crown, a side button and a ringer switch, made the process's buttons for one test.
class VBHardwareButtonEventMonitorTest : public ::testing::Test {
protected:
    // The buttons must be shared before a monitor starts, because `startWithPriority` fetches them
    // at that moment.
    void SetUp() override
    {
        buttons = hw::HardwareButtons::create({hw::kButtonCrown, hw::kButtonSide, hw::kButtonRingerSwitch});
        hw::HardwareButtons::setShared(buttons);
    }
    void TearDown() override { hw::HardwareButtons::setShared(nullptr); }

    std::shared_ptr<hw::HardwareButtons> buttons;
    // Stands for the targets' lifetime; its value is not used. Resetting it expires every target
    // added with it.
    std::shared_ptr<int> owner = std::make_shared<int>(0);
};

}

// Covers the bit of each event the buttons can give, and the zero for events that belong to
// another kind of button, such as a switch move on the crown.
TEST(VBHardwareButtonEventBits, EachButtonEventHasItsBit)
{
    struct Case {
        uint32_t button;
        uint32_t event;
        uint64_t bit;
    };
    const Case cases[] = {
        {hw::kButtonCrown, hw::kButtonEventDown, 0x400},
        {hw::kButtonCrown, hw::kButtonEventUp, 0x800},
        {hw::kButtonSide, hw::kButtonEventDown, 0x1000},
        {hw::kButtonSide, hw::kButtonEventUp, 0x2000},
        {hw::kButtonRingerSwitch, hw::kButtonEventSwitchOn, 0x4},
        {hw::kButtonRingerSwitch, hw::kButtonEventSwitchOff, 0x8},
        // Gestures and events that do not fit the button carry no bit.
        {hw::kButtonSide, hw::kButtonEventPress, 0},
        {hw::kButtonSide, hw::kButtonEventDoublePress, 0},
        {hw::kButtonCrown, hw::kButtonEventLongPress, 0},
        {hw::kButtonCrown, hw::kButtonEventSwitchOn, 0},
        {hw::kButtonRingerSwitch, hw::kButtonEventDown, 0},
        {7, hw::kButtonEventDown, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Monitor::eventBit(c.button, c.event), c.bit) << c.button << "/" << c.event;
    EXPECT_EQ(Monitor::buttonEvents(hw::kButtonSide), 0x3000u);
    // The switch's pair is 0x4 | 0x8, although a plain down on the switch has no bit.
    EXPECT_EQ(Monitor::buttonEvents(hw::kButtonRingerSwitch), 0xCu);
    EXPECT_EQ(Monitor::buttonEvents(7), 0u);
}

// The order is shown from the middle: a listener between the two monitors records what each had
// received when it was asked.
TEST_F(VBHardwareButtonEventMonitorTest, APressReachesTheMonitorAt200BeforeTheOneAt26)
{
    Received app, test;
    auto appMonitor = started(26);
    appMonitor->addTarget(owner, [&](uint64_t e) { app.add(e); }, Monitor::kAllEvents, false);
    auto testMonitor = started(200);
    testMonitor->addTarget(owner, [&](uint64_t e) { test.add(e); }, 0x3000, true);

    // A plain listener between the two: when it is asked, the test's monitor has had the event and the app's not.
    std::vector<std::pair<std::vector<uint64_t>, std::vector<uint64_t>>> seenBetween;
    // 100 above the tier lies between the monitors at 26 and 200. Draining here is enough to see
    // an earlier monitor's action, since `handle` queues it before it lets the event go on.
    buttons->addListener(Monitor::kEventSystemTier + 100, [&](const hw::HardwareButtonEvent&) {
        drain(testMonitor);
        drain(appMonitor);
        seenBetween.emplace_back(test.get(), app.get());
        return false;
    });

    EXPECT_TRUE(buttons->press(hw::kButtonSide, hw::kButtonEventDown)) << "the app keeps it";
    drain(appMonitor);
    ASSERT_EQ(seenBetween.size(), 1u);
    EXPECT_EQ(seenBetween[0].first, std::vector<uint64_t>{0x1000});
    EXPECT_EQ(seenBetween[0].second, std::vector<uint64_t>{});
    EXPECT_EQ(app.get(), std::vector<uint64_t>{0x1000}) << "propagate YES passes it on";

    // The test's monitor now keeps the side button: neither the listener between nor the app sees it.
    stop(testMonitor);
    // No wait is needed: the listener is registered before the call returns. The stop dropped the
    // old target, so a new one is added, this time without propagation.
    testMonitor->startWithPriority(200, {});
    testMonitor->addTarget(owner, [&](uint64_t e) { test.add(e); }, 0x3000, false);
    EXPECT_TRUE(buttons->press(hw::kButtonSide, hw::kButtonEventUp));
    EXPECT_TRUE(buttons->press(hw::kButtonSide, hw::kButtonEventLongPress)) << "the whole button is held";
    drain(testMonitor);
    drain(appMonitor);
    // The long press is kept but adds nothing here, because it has no bit to deliver.
    EXPECT_EQ(test.get(), (std::vector<uint64_t>{0x1000, 0x2000}));
    EXPECT_EQ(app.get(), std::vector<uint64_t>{0x1000});
    EXPECT_EQ(seenBetween.size(), 1u);
    stop(testMonitor);
    stop(appMonitor);
}

// A monitor at 26 listens at 1048576 + 26, far above the shell's 100, so the small number does not
// put it behind the shell.
TEST_F(VBHardwareButtonEventMonitorTest, MonitorsComeBeforeTheShellsListenersWhateverTheirPriority)
{
    // The shell's button listener (100) and the app in front (50) take what the event system's monitors
    // leave: the app's monitor at 26 sees a crown press a listener at 100 would keep.
    std::vector<std::string> order;
    buttons->addListener(100, [&](const hw::HardwareButtonEvent&) {
        order.push_back("shell");
        return true;
    });
    Received app;
    auto appMonitor = started(26);
    appMonitor->addTarget(owner, [&](uint64_t e) { app.add(e); }, Monitor::kAllEvents, true);
    // The answer is true because of the shell's listener; the monitor's target propagates and
    // keeps nothing.
    EXPECT_TRUE(buttons->press(hw::kButtonCrown, hw::kButtonEventUp));
    drain(appMonitor);
    EXPECT_EQ(app.get(), std::vector<uint64_t>{0x800});
    EXPECT_EQ(order, std::vector<std::string>{"shell"}) << "propagate YES: the shell has it after the monitor";
    stop(appMonitor);
}

// Three monitors with different masks share one stream of events, and a listener at the bottom
// collects whatever none of them keeps.
TEST_F(VBHardwareButtonEventMonitorTest, TargetsTakeTheEventsOfTheirMasks)
{
    Received app, test, observer;
    auto appMonitor = started(26);
    appMonitor->addTarget(owner, [&](uint64_t e) { app.add(e); }, Monitor::kAllEvents, false);
    auto testMonitor = started(200);
    testMonitor->addTarget(owner, [&](uint64_t e) { test.add(e); }, 0x3000, false);   // Side only
    auto observerMonitor = started(300);
    // The mask is 0x1400, the down events of Side and crown. It comes first but propagates, so it
    // takes nothing away from the others.
    observerMonitor->addTarget(owner, [&](uint64_t e) { observer.add(e); }, 0x1000 | 0x400, true);
    std::vector<std::pair<uint32_t, uint32_t>> shell;
    buttons->addListener(5, [&](const hw::HardwareButtonEvent& e) {
        shell.emplace_back(e.button, e.event);
        return false;
    });

    struct Case {
        uint32_t button;
        uint32_t event;
        bool kept;
    };
    // The last two have no bit. The double press is held by the monitor for 0x3000; the crown's
    // press misses that mask (0x3000 & 0xC00 is 0) and is held by the app's.
    const Case cases[] = {
        {hw::kButtonSide, hw::kButtonEventDown, true},
        {hw::kButtonSide, hw::kButtonEventUp, true},
        {hw::kButtonCrown, hw::kButtonEventDown, true},
        {hw::kButtonRingerSwitch, hw::kButtonEventSwitchOff, true},
        {hw::kButtonSide, hw::kButtonEventDoublePress, true},
        {hw::kButtonCrown, hw::kButtonEventPress, true},   // the app holds every button
    };
    for (const auto& c : cases)
        EXPECT_EQ(buttons->press(c.button, c.event), c.kept) << c.button << "/" << c.event;
    for (const auto& m : {appMonitor, testMonitor, observerMonitor})
        drain(m);
    // Side up is 0x2000, outside 0x1400, so the observer has only the two downs.
    EXPECT_EQ(observer.get(), (std::vector<uint64_t>{0x1000, 0x400})) << "it passes what it takes on";
    EXPECT_EQ(test.get(), (std::vector<uint64_t>{0x1000, 0x2000})) << "it keeps Side from the app";
    EXPECT_EQ(app.get(), (std::vector<uint64_t>{0x400, 0x8}));
    EXPECT_TRUE(shell.empty());
    EXPECT_EQ(buttons->switchIsOn(), false);

    stop(testMonitor);
    EXPECT_TRUE(buttons->press(hw::kButtonSide, hw::kButtonEventUp));
    drain(appMonitor);
    EXPECT_EQ(app.get().back(), 0x2000u) << "stopped: the app gets it";

    // Both remaining monitors still run, but their targets have expired, so the event falls
    // through to the listener at 5 for the first time.
    owner.reset();
    EXPECT_FALSE(buttons->press(hw::kButtonSide, hw::kButtonEventDown)) << "targets that are gone take nothing";
    EXPECT_EQ(shell.size(), 1u);
    for (const auto& m : {appMonitor, observerMonitor})
        drain(m);
    EXPECT_EQ(observer.get().size(), 2u);
    EXPECT_EQ(app.get().size(), 3u);
    stop(appMonitor);
    stop(observerMonitor);
}

// Forces the awkward order: an action is queued, the stop comes, and only then does the queue move
// on.
TEST_F(VBHardwareButtonEventMonitorTest, NoActionRunsAfterTheStopCompletion)
{
    Received got;
    auto monitor = started(200);
    monitor->addTarget(owner, [&](uint64_t e) { got.add(e); }, Monitor::kAllEvents, false);

    // Hold the monitor's queue so that the press's action is still queued when the stop comes.
    auto holding = core::Semaphore::create();
    auto release = core::Semaphore::create();
    monitor->queue()->async([=] {
        holding->signal();
        release->wait();
    });
    // Waits until the block occupies the queue; otherwise the press's action could run before the
    // stop.
    holding->wait();
    // True even though the queue is blocked, because keeping an event is decided on the caller's
    // thread.
    EXPECT_TRUE(buttons->press(hw::kButtonCrown, hw::kButtonEventDown));
    // Starts non-empty, so that an empty result proves the completion really assigned it.
    std::vector<uint64_t> atCompletion{1};
    auto stopped = core::Semaphore::create();
    monitor->stopWithCompletion([&, stopped] {
        atCompletion = got.get();
        stopped->signal();
    });
    EXPECT_FALSE(buttons->press(hw::kButtonCrown, hw::kButtonEventUp)) << "stopped at once";
    release->signal();
    stopped->wait();
    EXPECT_EQ(atCompletion, std::vector<uint64_t>{});

    // Started again, with the same targets gone: it takes nothing until a target is added.
    monitor->startWithPriority(200, {});
    drain(monitor);
    EXPECT_TRUE(got.get().empty()) << "the action held before the stop never runs";
    // The monitor runs but has no targets, so it keeps nothing.
    EXPECT_FALSE(buttons->press(hw::kButtonCrown, hw::kButtonEventDown));
    monitor->addTarget(owner, [&](uint64_t e) { got.add(e); }, 0x800, false);
    EXPECT_TRUE(buttons->press(hw::kButtonCrown, hw::kButtonEventUp));
    drain(monitor);
    EXPECT_EQ(got.get(), std::vector<uint64_t>{0x800});
    stop(monitor);
}

// Lets the last reference go while the monitor is still listening, which leaves the clean-up to
// the destructor.
TEST_F(VBHardwareButtonEventMonitorTest, AMonitorDroppedWithoutAStopLeavesTheButtons)
{
    std::vector<uint32_t> below;
    buttons->addListener(0, [&](const hw::HardwareButtonEvent& e) {
        below.push_back(e.event);
        return true;
    });
    {
        auto monitor = started(200);
        monitor->addTarget(owner, [](uint64_t) {}, Monitor::kAllEvents, false);
        buttons->press(hw::kButtonSide, hw::kButtonEventDown);
        EXPECT_TRUE(below.empty());
        // After this no queued action can still hold the monitor, so it is destroyed at the
        // closing brace and not later on its queue.
        drain(monitor);
    }
    // Now the listener at 0 is the one that keeps the event, and it sees only this second press.
    EXPECT_TRUE(buttons->press(hw::kButtonSide, hw::kButtonEventUp));
    EXPECT_EQ(below, std::vector<uint32_t>{hw::kButtonEventUp});
}
