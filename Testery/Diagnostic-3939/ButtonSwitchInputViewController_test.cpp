/*
 * Exercises the button and switch test end to end on simulated hardware and a virtual clock. Small
 * builders make the parameter dictionaries, and a harness owns the clock, the simulated buttons,
 * the responder and the controller under test. A test sets the harness up, starts the controller,
 * feeds it events or moves the clock, and then compares status and records. Events and timers
 * finish on queues, so the harness has to settle after a step before its outcome can be read.
 */
#include <Core/DispatchQueue.h>
#include <Core/NotificationCenter.h>
#include <Core/Semaphore.h>
#include <Core/VirtualClock.h>
#include <Hardware/HardwareButtons.h>
#include <Merrow/MRLSDeviceOrientation.h>
#include <System/NotifyService.h>
#include <Testery/Diagnostic-3939/ButtonSwitchInputViewController.h>
#include <Testery/Diagnostic-3939/DARingerSwitchStateReader.h>
#include <Vexbase/VBHardwareButtonEventMonitor.h>
#include <Testery/Common/testing/DAAlertChoice.h>
#include <gtest/gtest.h>

namespace {

// Hands the sprite sheet (or nothing) over from another thread, as the app does.
class SheetResponder : public VKResponder {
public:
    explicit SheetResponder(std::optional<core::Data> sheet) : m_sheet(std::move(sheet)) {}
    void getAsset(const std::string& name, AssetCompletion completion) override
    {
        // Kept so that a test can tell whether setup got as far as asking for the sheet.
        asked.push_back(name);
        core::DispatchQueue::global()->async([sheet = m_sheet, completion] { completion(sheet); });
    }
    void setScreenToBrightness(double, bool) override {}
    std::vector<std::string> asked;

private:
    std::optional<core::Data> m_sheet;
};

core::Data sheetPNG()
{
    auto png = ui::Image(600, 200, 1.0).pngData();   // 12 frames of 100 x 100 pixels
    return core::Data(png.data(), png.size());
}

// Both ends are included: 0 to 11 is 12 frames.
core::Dictionary range(int64_t start, int64_t finish)
{
    return {{"start", start}, {"finish", finish}};
}

core::Dictionary state(int64_t transitionFrames = 0)
{
    core::MutableDictionary d;
    d.set("displayAssetRange", range(0, 11));
    // With 0 the key is left out altogether, as range(0, -1) would describe nothing; 6 would give
    // 0 to 5.
    if (transitionFrames)
        d.set("transitionAssetRange", range(0, transitionFrames - 1));
    return d.build();
}

core::Dictionary segment(int64_t actions)
{
    core::MutableDictionary d(state());
    d.set("location", "side");
    d.set("numberOfActions", actions);
    return d.build();
}

// One number per segment: {1, 1} makes two segments of one action, and an empty list makes a test
// without segments. The time-outs are the base dictionary to which the segments are added.
core::Dictionary buttonParameters(std::vector<int64_t> actionsPerSegment, core::Dictionary timeouts = {})
{
    core::MutableArray segments;
    for (auto a : actionsPerSegment)
        segments.append(segment(a));
    core::MutableDictionary d(timeouts);
    d.set("segments", segments.build());
    return d.build();
}

// The states are all alike, as only their number matters here. The first stands for the starting
// position, so three states ask for two moves.
core::Dictionary switchParameters(const char* starting, size_t states, core::Dictionary timeouts = {})
{
    core::MutableArray list;
    for (size_t i = 0; i < states; ++i)
        list.append(state());
    core::MutableDictionary d(timeouts);
    d.set("startingState", starting);
    d.set("states", list.build());
    return d.build();
}

// One test on a simulated watch (crown, side button, ringer switch), under the virtual clock.
class ButtonTestHarness {
public:
    // Declared first, so the virtual clock is in place before the other members are built and is
    // destroyed after them.
    core::VirtualTime time;
    std::shared_ptr<hw::HardwareButtons> buttons =
        hw::HardwareButtons::create({hw::kButtonCrown, hw::kButtonSide, hw::kButtonRingerSwitch});
    std::shared_ptr<ButtonSwitchInputViewController> test = std::make_shared<ButtonSwitchInputViewController>();
    std::shared_ptr<SheetResponder> responder = std::make_shared<SheetResponder>(sheetPNG());

    ButtonTestHarness()
    {
        // These services are shared by the whole process. They are replaced here and again in the
        // destructor, so that a ringer position or orientation set by one test does not reach the
        // next.
        hw::HardwareButtons::setShared(buttons);
        sys::NotifyService::setShared({});
        MRLSDeviceOrientation::resetSharedForTesting();
    }
    ~ButtonTestHarness()
    {
        if (!tornDown)
            test->teardown();
        // Teardown leaves the timer's cancellation queued on the main queue; advancing by nothing
        // lets it run before the shared services go.
        time.advance(0);
        hw::HardwareButtons::setShared({});
        sys::NotifyService::setShared({});
        MRLSDeviceOrientation::resetSharedForTesting();
    }

    static std::shared_ptr<ButtonSwitchInputs> inputs(const char* type, const char* identifier,
                                                      core::Dictionary parameters)
    {
        auto inputs = std::make_shared<ButtonSwitchInputs>();
        // The validators are checked here as well, so that a bad fixture shows up as such and not
        // as a puzzling status later.
        EXPECT_TRUE(inputs->validateAndInitializePredicates({{"type", type}, {"identifier", identifier}}));
        EXPECT_TRUE(inputs->validateAndInitializeSpecifications(
            {{"position", core::Dictionary{{"x", 0}, {"y", 0}, {"w", 100}, {"h", 100}}},
             {"asset", core::Dictionary{{"name", "sheet.png"}, {"frameWidth", 50}, {"frameHeight", 50}}}}));
        EXPECT_TRUE(inputs->validateAndInitializeParameters(parameters));
        return inputs;
    }
    void setUp(std::shared_ptr<ButtonSwitchInputs> inputs)
    {
        test->setupWithInputs(std::move(inputs), responder);
        settle();
    }
    void run(std::shared_ptr<ButtonSwitchInputs> inputs)
    {
        setUp(std::move(inputs));
        // Setup may already have ended the test, and then there is nothing to start.
        if (!test->isFinished())
            test->start();
        settle();
    }
    void settle()
    {
        // The order matters. Waiting on the monitor's queue first lets it hand over its events,
        // which posts work to the main queue; advancing the clock then runs that work. There is no
        // monitor if setup failed early. Each call moves the clock by 0.01 seconds, which the
        // time-out tests have to allow for.
        if (auto monitor = test->buttonEventMonitor())
            monitor->queue()->sync([] {});
        time.advance(0.01);
    }
    void event(uint32_t bits)
    {
        // Goes straight to the controller, past the monitor and its event mask.
        test->didReceiveButtonEvent(bits);
        settle();
    }
    // Publishes the position under the name that the switch reader uses; it has to be set before
    // start, which compares it with the starting state.
    void ringer(bool ringing) { sys::NotifyService::shared()->setState(DARingerSwitchStateReader::kRingerStateName, ringing); }
    void choose(size_t action)
    {
        // Action 0 is RETRY and 1 is CONTINUE, in the order in which noInputTimedOut passes them.
        chooseAlertAction(test, action);
        settle();
    }
    void tearDown()
    {
        test->teardown();
        // Tells the destructor not to tear down a second time.
        tornDown = true;
    }
    // The fallback stands for a test that is still running, so it must differ from the codes the
    // controller ends with.
    int64_t status() const { return test->result()->statusCode().value_or(-424242); }
    // Reads the final report, so the list is empty while the test runs as well as when nothing was
    // recorded; hasInputEvents tells a missing list from an empty one.
    std::vector<std::string> eventTypes() const
    {
        std::vector<std::string> types;
        const auto* events = test->result()->data().find("inputEvents");
        if (events && events->isArray())
            for (const auto& e : *events->ifArray())
                types.push_back(e.ifDictionary()->find("eventType")->stringValue());
        return types;
    }
    bool hasInputEvents() const { return test->result()->data().find("inputEvents") != nullptr; }
    bool tornDown = false;
};

}

TEST(ButtonSwitchTest, EventScriptsGiveTheirStatusAndRecords)
{
    struct Case {
        const char* name;
        const char* type;
        const char* identifier;
        core::Dictionary parameters;
        bool ringing;
        std::vector<uint32_t> events;
        int64_t status;   // -424242: still running
        std::vector<std::string> recorded;
    };
    // In the second case the first two events pass segment 0 and the third is half of segment 1's
    // action, so the test goes on. In the wrong-move case the index starts at 1, the refused 0x4
    // takes it to 2, and the accepted 0x8 takes it to 3, the end, with 900 because of the earlier
    // refusal.
    const Case cases[] = {
        {"two actions pass the segment", "Button", "Home", buttonParameters({2}), true, {0x1, 0x2, 0x1, 0x2}, 0,
         {"KeyDown", "KeyUp", "KeyDown", "KeyUp"}},
        {"one action is a press and its release", "Button", "Side", buttonParameters({1, 1}), true,
         {0x1000, 0x2000, 0x1000}, -424242, {"KeyDown", "KeyUp", "KeyDown"}},
        {"a release first fails the segment", "Button", "Home", buttonParameters({1, 1}), true, {0x2, 0x1, 0x2},
         900, {"KeyUp", "KeyDown", "KeyUp"}},
        {"no segments pass at once", "Button", "Side", buttonParameters({}), true, {}, 0, {}},
        {"a switch from on through two more states", "Switch", "Ringer", switchParameters("on", 3), true,
         {0x8, 0x4}, 0, {"StateSilent", "StateTone"}},
        {"a wrong move fails the state", "Switch", "Ringer", switchParameters("on", 3), true, {0x4, 0x8}, 900,
         {"StateTone", "StateSilent"}},
        {"one state whose position matches passes at once", "Switch", "Ringer", switchParameters("off", 1), false,
         {}, 0, {}},
        {"a switch away from its starting position fails at once", "Switch", "Ringer", switchParameters("off", 3),
         true, {0x4}, 900, {}},
        {"events after the end are dropped", "Button", "Home", buttonParameters({1}), true, {0x1, 0x2, 0x1, 0x2}, 0,
         {"KeyDown", "KeyUp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonTestHarness h;
        // Set before the run, because start ends a switch test at once if the position does not
        // match.
        h.ringer(c.ringing);
        h.run(ButtonTestHarness::inputs(c.type, c.identifier, c.parameters));
        for (auto e : c.events)
            h.event(e);
        EXPECT_EQ(h.status(), c.status);
        if (c.status != -424242) {
            EXPECT_TRUE(h.hasInputEvents());
            EXPECT_EQ(h.eventTypes(), c.recorded);
        } else {
            // A running test has no report yet, so the live list is read and only its size
            // compared.
            ASSERT_TRUE(h.test->allResults());
            EXPECT_EQ(h.test->allResults()->size(), c.recorded.size());
        }
    }
}

TEST(ButtonSwitchTest, EventsBeforeStartAreNotTaken)
{
    ButtonTestHarness h;
    h.setUp(ButtonTestHarness::inputs("Button", "Home", buttonParameters({1})));
    // The monitor runs from set-up on; what it hands over before the first segment is shown counts for nothing.
    h.event(0x2);
    h.event(0x1);
    EXPECT_EQ(h.test->allResults()->size(), 0u);
    EXPECT_EQ(h.test->currentSegment(), -1);
    h.test->start();
    h.settle();
    h.event(0x1);
    h.event(0x2);
    // Had the early release been judged, it would have been refused and the status would be 900.
    EXPECT_EQ(h.status(), 0);
    EXPECT_EQ(h.eventTypes(), (std::vector<std::string>{"KeyDown", "KeyUp"}));
}

TEST(ButtonSwitchTest, SidePressesAreKeptFromTheAppsMonitor)
{
    ButtonTestHarness h;
    auto app = VBHardwareButtonEventMonitor::create();
    // Serves only as the owner that addTarget asks for, and lives to the end of the test.
    auto owner = std::make_shared<int>(0);
    std::vector<uint64_t> appSaw;
    app->startWithPriority(26, [&] {
        app->addTarget(owner, [&](uint64_t e) { appSaw.push_back(e); }, VBHardwareButtonEventMonitor::kAllEvents,
                       false);
    });
    h.run(ButtonTestHarness::inputs("Button", "Side", buttonParameters({1})));
    // True while the test holds the side button; the last test sees false for the same press after
    // teardown.
    EXPECT_TRUE(h.buttons->press(hw::kButtonSide, hw::kButtonEventDown));
    h.settle();
    EXPECT_TRUE(h.buttons->press(hw::kButtonSide, hw::kButtonEventUp));
    h.settle();
    EXPECT_EQ(h.status(), 0);
    EXPECT_EQ(h.eventTypes(), (std::vector<std::string>{"KeyDown", "KeyUp"}));
    // The crown is not the test's: it goes on down to the app.
    h.buttons->press(hw::kButtonCrown, hw::kButtonEventDown);
    // The app's callback runs through its own queue, so waiting on that queue makes sure the crown
    // event has arrived before the vector is read.
    app->queue()->sync([] {});
    // A lone 0x400 also shows that neither the side press nor its release got through.
    EXPECT_EQ(appSaw, (std::vector<uint64_t>{0x400}));
    auto stopped = core::Semaphore::create();
    app->stopWithCompletion([stopped] { stopped->signal(); });
    // The callback writes to a local vector by reference, so the monitor must have stopped before
    // this scope ends.
    stopped->wait();
}

TEST(ButtonSwitchTest, TimeOutsEndOrAskAndMoveOn)
{
    {
        SCOPED_TRACE("listen");
        ButtonTestHarness h;
        h.run(ButtonTestHarness::inputs("Button", "Home", buttonParameters({3}, {{"listenForInputTimeout", 20}})));
        h.event(0x1);
        // Setup, start and the event have used 0.03 seconds, so this reaches 19.93, short of 20;
        // the next step reaches 20.13.
        h.time.advance(19.9);
        EXPECT_FALSE(h.test->isFinished());
        h.time.advance(0.2);
        EXPECT_EQ(h.status(), 1);
        EXPECT_EQ(h.eventTypes(), (std::vector<std::string>{"KeyDown"}));
    }
    {
        SCOPED_TRACE("no input, every event re-arms, CONTINUE fails the segment");
        ButtonTestHarness h;
        h.run(ButtonTestHarness::inputs("Button", "Home", buttonParameters({1, 1}, {{"noInputTimeout", 10}})));
        h.time.advance(8);
        h.event(0x1);
        // The event came at about 8 seconds and moved the deadline from 10 to about 18. This step
        // reaches 16, past the old deadline, and the next one passes the new one.
        h.time.advance(8);
        EXPECT_EQ(h.test->presentedViewController(), nullptr) << "the event re-armed the timer";
        h.time.advance(2.1);
        ASSERT_NE(h.test->presentedViewController(), nullptr);
        h.choose(1);   // CONTINUE
        EXPECT_EQ(h.test->currentSegment(), 1);
        EXPECT_TRUE(h.test->buttonFailure());
        h.event(0x1);   // the machine still waits for the release of the interrupted press
        // The refused press moves past segment 1, the last of the two, and so ends the test.
        EXPECT_EQ(h.status(), 900);
    }
    {
        SCOPED_TRACE("RETRY keeps the segment");
        ButtonTestHarness h;
        h.run(ButtonTestHarness::inputs("Button", "Home", buttonParameters({1}, {{"noInputTimeout", 10}})));
        h.time.advance(10.1);
        h.choose(0);
        // RETRY only restarts the wait: the index stays and no failure is noted, so a full press
        // still passes with 0.
        EXPECT_EQ(h.test->currentSegment(), 0);
        h.event(0x1);
        h.event(0x2);
        EXPECT_EQ(h.status(), 0);
    }
    {
        SCOPED_TRACE("a no-input time-out of 0 is none");
        ButtonTestHarness h;
        // Two actions are asked for, so the one press and release below leave the test unfinished
        // during the long wait.
        h.run(ButtonTestHarness::inputs("Button", "Home", buttonParameters({2}, {{"noInputTimeout", 0}})));
        h.event(0x1);
        h.time.advance(1);
        EXPECT_EQ(h.test->presentedViewController(), nullptr);
        h.event(0x2);
        h.time.advance(100);
        EXPECT_EQ(h.test->presentedViewController(), nullptr);
        EXPECT_FALSE(h.test->isFinished());
    }
}

TEST(ButtonSwitchTest, AChangeOfTheWearingSideFailsTheTest)
{
    ButtonTestHarness h;
    h.run(ButtonTestHarness::inputs("Button", "Home", buttonParameters({2})));
    h.event(0x1);
    // The observer runs on the main queue, so the status is there only after settling.
    MRLSDeviceOrientation::sharedDeviceOrientation()->setInverted(true);
    h.settle();
    EXPECT_EQ(h.status(), -1);
    EXPECT_EQ(h.eventTypes(), (std::vector<std::string>{"KeyDown"}));
}

TEST(ButtonSwitchTest, SetUpEndsWithoutASpecificationOrASheet)
{
    {
        ButtonTestHarness h;
        // No specifications are given to these inputs, which leaves the description null and ends
        // setup before the sheet is asked for.
        auto inputs = std::make_shared<ButtonSwitchInputs>();
        inputs->validateAndInitializePredicates({{"type", "Button"}, {"identifier", "Home"}});
        inputs->validateAndInitializeParameters(buttonParameters({1}));
        h.setUp(inputs);
        EXPECT_EQ(h.status(), -2);
        EXPECT_TRUE(h.test->result()->data().empty());
        EXPECT_TRUE(h.responder->asked.empty());
    }
    {
        ButtonTestHarness h;
        // Swapped in before setUp, which passes the responder on. The sheet is asked for but does
        // not come, and the report stays empty because the record list is created after the
        // download.
        h.responder = std::make_shared<SheetResponder>(std::nullopt);
        h.setUp(ButtonTestHarness::inputs("Button", "Home", buttonParameters({1})));
        EXPECT_EQ(h.status(), -4);
        EXPECT_TRUE(h.test->result()->data().empty());
        EXPECT_EQ(h.responder->asked, (std::vector<std::string>{"sheet.png"}));
        EXPECT_EQ(h.test->buttonEventMonitor(), nullptr) << "nothing was started";
    }
}

TEST(ButtonSwitchTest, FramesPlayAtSixtyASecondAfterTheTransition)
{
    ButtonTestHarness h;
    core::MutableDictionary withTransition(segment(1));
    withTransition.set("transitionAssetRange", range(0, 5));
    h.run(ButtonTestHarness::inputs("Button", "Home", {{"segments", core::Array{core::Value(withTransition.build())}}}));
    auto image = h.test->testImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->frame(), (ui::Rect{0, 0, 100, 100}));
    EXPECT_EQ(image->animationRepeatCount(), 1) << "the transition plays once";
    EXPECT_EQ(image->animationImages().size(), 6u);
    // The transition's 6 frames take 0.1 seconds, so this step goes past them and into the loop.
    h.time.advance(0.11);
    EXPECT_EQ(image->animationRepeatCount(), 0) << "then the display loop";
    EXPECT_EQ(image->animationImages().size(), 12u);
    // 12 frames at 60 a second.
    EXPECT_DOUBLE_EQ(image->animationDuration(), 0.2);
}

TEST(ButtonSwitchTest, TeardownStopsTheMonitorAndReleasesTheScreen)
{
    ButtonTestHarness h;
    h.run(ButtonTestHarness::inputs("Button", "Side", buttonParameters({1}, {{"noInputTimeout", 10}})));
    // Held separately so that its state can still be read after teardown.
    auto monitor = h.test->buttonEventMonitor();
    ASSERT_TRUE(monitor->isRunning());
    h.tearDown();
    EXPECT_FALSE(monitor->isRunning());
    EXPECT_FALSE(h.buttons->press(hw::kButtonSide, hw::kButtonEventDown)) << "the side button is free again";
}
