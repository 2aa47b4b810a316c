/*
 * Drives a DADevice through the callbacks a session would make and checks what comes out at its
 * other ends: launches and cancels on the fake extension host, results on the fake session, named
 * events on the fake screen. Many tests pass a ready-made session straight to the callbacks; those
 * that need the button monitor, an asset or an orderly end start the device first and use the
 * session it opened. Effects that arrive from the global queue are waited for, the others are
 * asserted right after the call. The alert service, the localized strings and the skip alert
 * factory are shared by the process, so a test that changes them resets them.
 */
#include <Diagnostics/Shared/Engine/DADevice.h>
#include <Diagnostics/Shared/Components/DAPlatform.h>
#include <Diagnostics/Shared/Engine/DAUserInterruptAlertFactory.h>
#include <Diagnostics/Shared/Engine/testing/DADeviceFakes.h>
#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <TST/TSTLocalization.h>
#include <TST/TSTTestAttributes.h>
#include <gtest/gtest.h>

using namespace testing_fakes;

namespace {

constexpr int64_t kScreenTest = 3983;
constexpr int64_t kHeadlessTest = 4282;



// `session` is handed to the callbacks directly and was not opened by the device. The one returned
// by startDevice() is a different object, so look for results on whichever session was passed in.
class DADeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This table picks the path of a launch: false sends it through the screen's question,
        // true begins it at once.
        fx.host->headless = {{kScreenTest, false}, {kHeadlessTest, true}};
        device = DADevice::create(fx.context());
        device->setDelegate(fx.screen);
        session = std::make_shared<FakeSession>("FH7Q2LLPJ9");
        DAPlatform_Embedded::setAlertService(alerts);
    }
    void TearDown() override
    {
        // Answer anything still shown so that no worker stays blocked past the test.
        for (size_t i = 0; i < alerts->count(); ++i)
            alerts->alert(i)->answer(DABlockingAlert::Response::Default);
        // The skip alert factory is one per process: the next test starts with no alert shown.
        EXPECT_TRUE(eventually([] { return !DAUserInterruptAlertFactory::sharedInstance()->visibleAlert(); }));
        // Comes last, once the answers above have let the shown alert go, so that this fixture's
        // fake does not serve the next test.
        DAPlatform_Embedded::setAlertService(nullptr);
    }

    // Starts the device on its fake session and waits until the session was started.
    std::shared_ptr<FakeSession> startDevice()
    {
        // The session opens on a worker of the global queue, so it may not exist yet when start()
        // returns.
        device->start();
        return sessions->waitForStartedSession();
    }

    void startTest(int64_t id, core::Dictionary params = {})
    {
        // The result is created with the test's id, and tests that launch several at once tell the
        // results apart by that testId.
        device->sessionStartTest(session, core::Value(id), params, TSTTestResult::create(core::Value(id)));
    }

    DeviceFixture fx;
    std::shared_ptr<DADevice> device;
    std::shared_ptr<FakeSession> session;
    std::shared_ptr<FakeAlertService> alerts = std::make_shared<FakeAlertService>();
    // Sessions opened by any device in the test are collected here, in order of opening, so the
    // count also shows when none was opened.
    std::unique_ptr<FakeSessionFactory> sessions = std::make_unique<FakeSessionFactory>();
};



}

// ---- The launch gate

TEST_F(DADeviceTest, HeadlessTestLaunchesWithoutAskingAndWithoutTakingTheButtons)
{
    startTest(kHeadlessTest, {{"parameters", core::Dictionary{{"mode", "pass"}}}});
    ASSERT_EQ(fx.host->begunCount(), 1u);
    EXPECT_EQ(fx.host->begun[0].identifier, core::Value(kHeadlessTest));
    // The dictionary reaches the host as it came, with its outer "parameters" key still in place.
    EXPECT_EQ(fx.host->begun[0].parameters, (core::Dictionary{{"parameters", core::Dictionary{{"mode", "pass"}}}}));
    EXPECT_TRUE(fx.screen->events().empty());
    EXPECT_EQ(fx.monitor->starts, 0);
    EXPECT_EQ(*fx.gestures.taken, 0);
    EXPECT_FALSE(device->hasPendingTestLaunch());
}

TEST_F(DADeviceTest, ScreenTestAsksTheScreenThenTakesButtonsAndGestures)
{
    ASSERT_TRUE(startDevice());   // makes the button monitor
    // The launch question carries the suite's name, so the suite has to start before the test
    // does.
    device->sessionDidStartTestSuite(session, "Suite A", "first");
    // Drops the events of the start and of the suite, which leaves the launch question as the only
    // one to compare.
    fx.screen->clear();
    startTest(kScreenTest);
    EXPECT_EQ(fx.screen->events(), (std::vector<std::string>{"shouldStart Suite A"}));
    ASSERT_EQ(fx.host->begunCount(), 1u);
    EXPECT_EQ(fx.monitor->priority, 26);
    ASSERT_EQ(fx.monitor->targets.size(), 1u);
    EXPECT_EQ(fx.monitor->targets[0].events, DAButtonEventMonitor::kAllEvents);
    // One target takes every button event and passes none on, so a press that opens no skip alert
    // is simply lost while the test runs.
    EXPECT_FALSE(fx.monitor->targets[0].propagate);
    EXPECT_EQ(*fx.gestures.alive, 1);

    // Plays the host reporting on the first begun test. The buttons and gestures are released
    // within this call, so nothing has to be waited for.
    fx.host->complete(0, vkResult(0), nullptr);
    EXPECT_EQ(*fx.gestures.alive, 0);   // the result ends interception and the gesture block
    EXPECT_FALSE(fx.monitor->running);
}

TEST_F(DADeviceTest, ScreenRefusingTheLaunchIdlesAndSendsNothing)
{
    // Starting first makes the button monitor. The zero starts checked at the end then mean that
    // the refusal kept it off, not that there was no monitor.
    auto s = startDevice();
    ASSERT_TRUE(s);
    fx.screen->answer = RecordingDelegate::Answer::No;
    device->sessionStartTest(s, core::Value(kScreenTest), {}, TSTTestResult::create(core::Value(kScreenTest)));
    EXPECT_EQ(fx.host->begunCount(), 0u);
    // A screen that says no is reported as idle and without a result. A cancel during the
    // question, or a device with no screen, sends a result with -900 instead.
    EXPECT_EQ(s->count("idle"), 1u);
    EXPECT_TRUE(s->results.empty());
    EXPECT_EQ(*fx.gestures.taken, 0);
    EXPECT_EQ(fx.monitor->starts, 0);
}

TEST_F(DADeviceTest, CancelWhileTheScreenIsAskedRefusesAndALateYesLaunchesNothing)
{
    // Hold keeps the screen's reply callback in `held` without calling it, so the launch stays
    // pending until the test answers.
    fx.screen->answer = RecordingDelegate::Answer::Hold;
    startTest(kScreenTest);
    ASSERT_EQ(fx.screen->held.size(), 1u);
    EXPECT_TRUE(device->hasPendingTestLaunch());

    // The cancel settles the waiting launch itself with -900 and is still passed to the host,
    // although no test was begun there.
    device->sessionCancelTest(session, core::Value(kScreenTest));
    ASSERT_EQ(session->results.size(), 1u);
    EXPECT_EQ(session->results[0]->statusCode(), core::Value(-900));
    EXPECT_EQ(fx.host->cancelCount(), 1);
    EXPECT_FALSE(device->hasPendingTestLaunch());

    fx.screen->held[0](true);   // the screen's answer arrives after the cancel
    // The cancel has used up the pending launch, so the late yes finds nothing to run. Otherwise a
    // test would start whose result has already been sent.
    EXPECT_EQ(fx.host->begunCount(), 0u);
    EXPECT_EQ(session->results.size(), 1u);
    EXPECT_EQ(*fx.gestures.taken, 0);
}

TEST_F(DADeviceTest, CancelRefusesEveryLaunchWaitingForTheScreenOnce)
{
    // A second test that needs the screen, so that two launches can wait at the same time.
    fx.host->headless[3906] = false;
    fx.screen->answer = RecordingDelegate::Answer::Hold;
    startTest(kScreenTest);
    startTest(3906);
    ASSERT_EQ(fx.screen->held.size(), 2u);

    // The id does not select what is refused: the cancel names 3906, yet the launch of 3983 is
    // refused along with it.
    device->sessionCancelTest(session, core::Value(3906));
    ASSERT_EQ(session->results.size(), 2u);
    EXPECT_EQ(session->results[0]->statusCode(), core::Value(-900));
    EXPECT_EQ(session->results[1]->statusCode(), core::Value(-900));
    // Comparing the two ids with each other shows one result per launch while leaving the order of
    // the refusals open.
    EXPECT_NE(session->results[0]->testId(), session->results[1]->testId());
    EXPECT_FALSE(device->hasPendingTestLaunch());

    fx.screen->held[0](true);   // late answers, in either order, launch nothing and send nothing
    fx.screen->held[1](true);
    // A repeated cancel finds nothing waiting, so the number of results stays at two.
    device->sessionCancelTest(session, core::Value(3906));
    EXPECT_EQ(fx.host->begunCount(), 0u);
    EXPECT_EQ(session->results.size(), 2u);
    EXPECT_EQ(*fx.gestures.taken, 0);
}

TEST_F(DADeviceTest, CancelWithNothingPendingOnlyCancelsTheHost)
{
    device->sessionCancelTest(session, core::Value(kScreenTest));
    // A cancel from the session is forwarded without checking that a test runs. The end of a
    // session differs: with nothing running it cancels nothing.
    EXPECT_EQ(fx.host->cancelCount(), 1);
    EXPECT_TRUE(session->results.empty());
}

TEST_F(DADeviceTest, TriggersWithNothingPendingDoNothing)
{
    // A headless start fires its own gate at once; later triggers find no gate and send nothing.
    startTest(kHeadlessTest);
    EXPECT_FALSE(device->hasPendingTestLaunch());
    // Both answers are tried because each would leave its own trace: a refusal could add a result,
    // a go-ahead a second begun test.
    device->triggerTestLaunchBlock(false);
    device->triggerTestLaunchBlock(true);
    EXPECT_EQ(fx.host->begunCount(), 1u);
    EXPECT_TRUE(session->results.empty());
}

TEST_F(DADeviceTest, WithoutAScreenATestThatNeedsOneIsRefused)
{
    // With no delegate there is nobody to ask, so the launch is refused during the call instead of
    // staying pending forever.
    device->setDelegate({});
    startTest(kScreenTest);
    EXPECT_EQ(fx.host->begunCount(), 0u);
    ASSERT_EQ(session->results.size(), 1u);
    EXPECT_EQ(session->results[0]->statusCode(), core::Value(-900));
}

// ---- Result mapping

TEST_F(DADeviceTest, LaunchErrorsBecomeStatusCodesWhateverTheirDomain)
{
    struct Case {
        int64_t code;
        const char* domain;
        int64_t status;
    };
    // Only the code decides: -1007 gives -917 under both domains. A code with no status of its
    // own, such as 42, ends as -901, the value that -1001, -1002 and -1004 also get.
    const Case cases[] = {
        {-1007, VKErrorDomain, -917}, {-1007, "OtherDomain", -917}, {-1006, VKErrorDomain, -914},
        {-1005, VKErrorDomain, -913}, {-1003, VKErrorDomain, -900}, {-1000, VKErrorDomain, -915},
        {-1004, VKErrorDomain, -901}, {-1002, VKErrorDomain, -901}, {-1001, VKErrorDomain, -901},
        {42, "OtherDomain", -901},
    };
    size_t i = 0;
    for (const auto& c : cases) {
        startTest(kHeadlessTest);
        // Each launch is completed before the next one begins, so the host's list and the
        // session's results grow in step and `i` indexes both.
        fx.host->complete(i, nullptr, core::Error::create(c.domain, c.code));
        ASSERT_EQ(session->results.size(), i + 1);
        EXPECT_EQ(session->results[i]->statusCode(), core::Value(c.status)) << c.code << " " << c.domain;
        ++i;
    }
}

TEST_F(DADeviceTest, ResultIsCopiedWithTheMeasuredDuration)
{
    // The virtual clock has to be in place before the launch, because the duration is measured
    // from there: the clock moves by 2.5 between launch and completion, and the result must carry
    // 2.5.
    core::VirtualTime time;
    startTest(kHeadlessTest);
    time.advance(2.5);
    fx.host->complete(0, vkResult(0, {{"answer", 42}}, {"/tmp/a.log", "/tmp/b.log"}), nullptr);
    ASSERT_EQ(session->results.size(), 1u);
    auto r = session->results[0];
    EXPECT_EQ(r->statusCode(), core::Value(0));
    EXPECT_DOUBLE_EQ(r->testDuration(), 2.5);
    EXPECT_EQ(r->data(), (core::Dictionary{{"answer", 42}}));
    EXPECT_EQ(r->files(), (core::Array{"/tmp/a.log", "/tmp/b.log"}));
    EXPECT_EQ(r->testId(), core::Value(kHeadlessTest));
}

TEST_F(DADeviceTest, NoResultAndNoErrorIsMinus901AndACompletionCountsOnce)
{
    startTest(kHeadlessTest);
    fx.host->complete(0, nullptr, nullptr);
    // This second completion reports success, so if it were counted it would show up as a second
    // result or replace the -901 of the first.
    fx.host->complete(0, vkResult(0), nullptr);
    ASSERT_EQ(session->results.size(), 1u);
    EXPECT_EQ(session->results[0]->statusCode(), core::Value(-901));
}

// ---- Disconnecting

TEST_F(DADeviceTest, WhileDisconnectingSessionEventsAreDropped)
{
    auto s = startDevice();
    ASSERT_TRUE(s);
    // The device counts as disconnecting as soon as end() returns, while the session itself is
    // ended by a worker, hence the wait below.
    device->end();
    EXPECT_TRUE(device->isDisconnecting());
    ASSERT_TRUE(waitUntil(s->condition, [&] { return std::count(s->calls.begin(), s->calls.end(), "end") == 1; }));

    fx.screen->clear();
    // On a device that is not disconnecting, each of these callbacks leaves a trace: a screen
    // event, a history entry, a suite name or a begun test. The checks after them look for all of
    // these.
    device->sessionDidStart(s);
    device->sessionDidStartTestSuite(s, "Late", "");
    device->sessionDidUpdateTestSuiteProgress(s, 0.5);
    device->sessionDidCompleteTestSuite(s, "Late", "");
    device->sessionDidCancelSuite(s);
    device->sessionStartTest(s, core::Value(kHeadlessTest), {}, TSTTestResult::create(core::Value(kHeadlessTest)));
    EXPECT_TRUE(fx.screen->events().empty());
    EXPECT_EQ(fx.host->begunCount(), 0u);
    EXPECT_FALSE(device->hasPendingTestLaunch());
    EXPECT_TRUE(device->history().empty());
    EXPECT_FALSE(device->currentTestSuiteName());

    // The session's own end report must still get through while disconnecting, since it is what
    // clears that state.
    device->sessionDidEndWithError(s, nullptr);
    EXPECT_FALSE(device->isDisconnecting());
    EXPECT_FALSE(device->isActive());
    EXPECT_EQ(fx.screen->events(), std::vector<std::string>{"archive"});
}

TEST_F(DADeviceTest, EndRightAfterStartEndsTheSessionOnceItOpens)
{
    // The session opens on one worker of the global queue and the end's work runs on another: whichever
    // comes first, the session that opens is ended, exactly once, and the device does not stop disconnecting
    // before the session has reported its end.
    for (size_t run = 0; run < 100; ++run) {
        auto d = DADevice::create(fx.context());
        d->start();
        d->end();
        // The factory keeps the sessions of earlier runs, so the run number picks the one that
        // this run's device opened. This relies on each run opening exactly one.
        auto s = sessions->waitForStartedSession(run);
        ASSERT_TRUE(s) << "run " << run;
        // This waits only for the first end. The exact count is checked after the end report,
        // where a second end would show as well.
        ASSERT_TRUE(waitUntil(s->condition, [&] { return std::count(s->calls.begin(), s->calls.end(), "end") > 0; }))
            << "run " << run << ": the session opened and was never ended";
        EXPECT_TRUE(d->isDisconnecting());
        d->sessionDidEndWithError(s, nullptr);
        EXPECT_EQ(s->count("end"), 1u) << "run " << run;
        EXPECT_FALSE(d->isDisconnecting());
    }
}

TEST_F(DADeviceTest, EndingTheSessionStopsEveryTestFirst)
{
    // A running test is cancelled through the extension host and a test waiting for the screen is refused;
    // both results reach the host before the session is ended.
    fx.host->completeOnCancel = true;
    fx.host->headless[3906] = false;
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->sessionStartTest(s, core::Value(kHeadlessTest), {}, TSTTestResult::create(core::Value(kHeadlessTest)));
    // From here on a launch that needs the screen stays at its question, so of the two tests only
    // the headless one reaches the host.
    fx.screen->answer = RecordingDelegate::Answer::Hold;
    device->sessionStartTest(s, core::Value(3906), {}, TSTTestResult::create(core::Value(3906)));
    ASSERT_EQ(fx.host->begunCount(), 1u);

    device->end();
    ASSERT_TRUE(waitUntil(s->condition, [&] { return std::count(s->calls.begin(), s->calls.end(), "end") == 1; }));
    EXPECT_EQ(fx.host->cancelCount(), 1);
    ASSERT_EQ(s->results.size(), 2u);
    // The waiting launch is refused before the host is told to cancel, so 3906 comes first with
    // -900 and the running 4282 follows with -901.
    EXPECT_EQ(s->results[0]->testId(), core::Value(3906));
    EXPECT_EQ(s->results[0]->statusCode(), core::Value(-900));
    EXPECT_EQ(s->results[1]->testId(), core::Value(kHeadlessTest));
    EXPECT_EQ(s->results[1]->statusCode(), core::Value(-901));   // the cancel
    auto calls = s->callsSnapshot();
    // The end has to be the last call, since a result sent after it would go to a session that is
    // already closed.
    EXPECT_EQ(calls.back(), "end");

    fx.screen->held.at(0)(true);   // the screen answering after the end launches nothing
    EXPECT_EQ(fx.host->begunCount(), 1u);
}

TEST_F(DADeviceTest, SessionEndedByTheHostCancelsWhatStillRuns)
{
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->sessionStartTest(s, core::Value(kHeadlessTest), {}, TSTTestResult::create(core::Value(kHeadlessTest)));
    // The session ends on its own here, without end(). The host is cancelled within this callback,
    // so the count can be read at once.
    device->sessionDidEndWithError(s, core::Error::create(TSTErrorDomain, TSTErrorHostUnreachable));
    EXPECT_EQ(fx.host->cancelCount(), 1);

    // With nothing running, the end cancels nothing.
    auto again = DADevice::create(fx.context());
    again->sessionDidEndWithError(s, nullptr);
    // Both devices share the host, so the count still shows the one cancel caused by the first
    // device.
    EXPECT_EQ(fx.host->cancelCount(), 1);
}

TEST_F(DADeviceTest, EndWithoutASessionDoesNotStayDisconnecting)
{
    device->end();
    // Without a session no end report will come to clear the state, so the work queued by end()
    // has to do it, at a moment the test can only poll for.
    EXPECT_TRUE(eventually([&] { return !device->isDisconnecting(); }));
    EXPECT_FALSE(device->isActive());
}

// ---- Start

TEST_F(DADeviceTest, SecondStartWhileActiveDoesNothing)
{
    auto s = startDevice();
    ASSERT_TRUE(s);
    device->start();
    EXPECT_EQ(sessions->count(), 1u);
    EXPECT_EQ(s->serialNumber(), "FH7Q2LLPJ9");
    EXPECT_EQ(s->count("start"), 1u);
    EXPECT_TRUE(device->isActive());
    EXPECT_TRUE(device->buttonEventMonitor());
}

TEST_F(DADeviceTest, InvalidSerialNumberOpensNoSessionAndEndsWithAnError)
{
    struct Case {
        std::optional<std::string> serial;
    };
    for (const auto& c : {Case{std::nullopt}, Case{std::string("ABC")}, Case{std::string("")}}) {
        // A fixture of its own lets each case set the serial number before its device is created.
        // The session factory is shared, so its count has to stay at zero across all three cases.
        DeviceFixture f;
        f.components->serial = c.serial;
        auto d = DADevice::create(f.context());
        d->setDelegate(f.screen);
        d->start();
        // Waiting for the error first gives the next checks their meaning: before it, a count of
        // zero could just mean that the session had not opened yet.
        ASSERT_TRUE(f.screen->waitFor("error 0")) << c.serial.value_or("(none)");
        EXPECT_EQ(sessions->count(), 0u);
        EXPECT_FALSE(d->isActive());
    }
}

TEST_F(DADeviceTest, NotificationsOnStartAndEnd)
{
    std::vector<std::string> posted;
    // One observer collects both notifications, so the comparison below covers their order too.
    fx.center->addObserver("", device, nullptr, [&](const core::Notification& n) { posted.push_back(n.name); });
    device->sessionDidStart(session);
    device->sessionDidEndWithError(session, nullptr);
    EXPECT_EQ(posted, (std::vector<std::string>{DADeviceDidStartNotification, DADeviceDidEndNotification}));
    EXPECT_EQ(fx.screen->events(), (std::vector<std::string>{"enroll", "archive"}));
}

TEST_F(DADeviceTest, SessionEndErrorsForTheScreen)
{
    struct Case {
        int64_t code;
        const char* event;
    };
    // Codes -1000 and -1001 reach the screen as error 0. The rest, including the unrelated 7,
    // share error 3, so a new code lands there unless it is mapped.
    const Case cases[] = {{-1000, "error 0"}, {-1001, "error 0"}, {-1002, "error 3"}, {7, "error 3"}};
    for (const auto& c : cases) {
        fx.screen->clear();
        device->sessionDidEndWithError(session, core::Error::create(TSTErrorDomain, c.code));
        EXPECT_EQ(fx.screen->events(), std::vector<std::string>{c.event}) << c.code;
    }
}

// ---- Property query, available tests, settings

TEST_F(DADeviceTest, PropertyQueryFilterMapsTypesToIdentifiers)
{
    struct Case {
        core::Array components;
        core::Dictionary filter;
    };
    // Each component becomes one entry, with the type as key and the identifier, or null, as
    // value. In the first row the second Button has no identifier and its null takes the place of
    // "Side". In the second row the plain string, the entry without a type and the one whose type
    // is the number 5 are skipped, which leaves Audio and Battery.
    const Case cases[] = {
        {core::Array{core::Dictionary{{"type", "Button"}, {"identifier", "Side"}}, core::Dictionary{{"type", "Button"}}},
         core::Dictionary{{"Button", core::Value::null()}}},
        {core::Array{core::Dictionary{{"type", "Audio"}, {"identifier", "Codec"}}, core::Dictionary{{"type", "Battery"}},
                     "not a dictionary", core::Dictionary{{"identifier", "Side"}}, core::Dictionary{{"type", 5}}},
         core::Dictionary{{"Audio", "Codec"}, {"Battery", core::Value::null()}}},
        {core::Array{}, core::Dictionary{}},
    };
    for (const auto& c : cases) {
        std::optional<core::Array> answer;
        device->sessionQueryPropertiesFilteredByComponents(session, c.components, [&](core::Array p) { answer = p; });
        ASSERT_TRUE(answer);   // answered before returning
        // The fake returns its whole profile whatever the filter, so the mapping is checked on the
        // filter it recorded.
        EXPECT_EQ(*answer, fx.components->profile);
        EXPECT_EQ(fx.components->filters.back(), c.filter) << c.components.description();
    }
}

TEST_F(DADeviceTest, AvailableTestsComeFromTheHostInItsOrder)
{
    // The larger id is listed first, so an answer sorted by id would fail.
    fx.host->entries = {{core::Value(4282), "1.2"}, {core::Value(3983), "2.0"}};
    std::vector<std::shared_ptr<TSTTestAttributes>> answer;
    device->sessionQueryAvailableTestsWithCompletionHandler(session, [&](auto tests) { answer = tests; });
    ASSERT_EQ(answer.size(), 2u);
    EXPECT_EQ(answer[0]->testId(), core::Value(4282));
    EXPECT_EQ(answer[0]->version(), "1.2");
    EXPECT_EQ(answer[1]->testId(), core::Value(3983));
}

TEST_F(DADeviceTest, SettingsRunObserversOnlyForNewValueObjects)
{
    ASSERT_TRUE(startDevice());
    fx.screen->clear();

    core::Dictionary answered;
    // Sends one update and keeps the dictionary that the device answers with. The answer has to
    // come before the call returns, because `answered` is compared right afterwards.
    auto update = [&](core::Dictionary settings) {
        device->sessionDidUpdateSettings(session, settings, [&](core::Dictionary d, core::ErrorPtr e) {
            EXPECT_FALSE(e);
            answered = d;
        });
    };
    const core::Value identifier = core::Array{"AB", "CD"};   // a container: its identity is its own
    update({{"displayDeviceIdentifier", true}, {"deviceIdentifier", "ABC-123"}});
    EXPECT_EQ(fx.screen->events(), (std::vector<std::string>{"showIdentifier", "setIdentifier ABC-123"}));
    EXPECT_EQ(answered, (core::Dictionary{{"displayDeviceIdentifier", true}, {"deviceIdentifier", "ABC-123"}}));

    fx.screen->clear();
    // A number serves as a boolean, and 0 hides. The device identifier set earlier is still held
    // but is not part of this update, so it causes no event.
    update({{"displayDeviceIdentifier", 0}});
    EXPECT_EQ(fx.screen->events(), std::vector<std::string>{"hideIdentifier"});

    fx.screen->clear();
    update({{"deviceIdentifier", identifier}});
    update({{"deviceIdentifier", identifier}});                    // the very same object again: nothing
    update({{"deviceIdentifier", core::Array{"AB", "CD"}}});       // equal but new: observers run
    // Three updates give two events: the first brings a new object, the second repeats it, and the
    // third is equal but has an identity of its own. A comparison by value would give one.
    ASSERT_EQ(fx.screen->events().size(), 2u);

    // A scalar is the very same object only when the very same update carries it again.
    fx.screen->clear();
    const core::Dictionary shown{{"displayDeviceIdentifier", true}};
    update(shown);
    update(shown);                                                 // the same update again: nothing
    update({{"displayDeviceIdentifier", true}});                   // a new, equal value: observers run
    update({{"displayDeviceIdentifier", true}});
    // Four updates give three events; only the second one, which repeats `shown`, is dropped.
    EXPECT_EQ(fx.screen->events(), (std::vector<std::string>{"showIdentifier", "showIdentifier", "showIdentifier"}));

    fx.screen->clear();
    update({{"displayDeviceIdentifier", core::Dictionary{}}});    // no boolean value: nothing
    update({{"other", 1}});
    EXPECT_TRUE(fx.screen->events().empty());
    // Updates are merged into the settings already held: the last one carried only "other", yet
    // the answer also has the two identifier settings from before.
    EXPECT_EQ(answered.size(), 3u);
}

// ---- History, pauses

TEST_F(DADeviceTest, HistoryIsNewestFirstAndCancelBeforeAnySuiteHasNoName)
{
    core::VirtualTime time;
    device->sessionDidCancelSuite(session);
    // Moving the clock between entries gives them different dates, which the comparison of the
    // newest with the oldest needs.
    time.advance(1);
    device->sessionDidStartTestSuite(session, "Suite A", "a");
    device->sessionDidCompleteTestSuite(session, "Suite A", "a");
    time.advance(1);
    device->sessionDidStartTestSuite(session, "Suite B", "b");
    device->sessionDidCancelSuite(session);

    auto history = device->history();
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]->testSuiteName(), "Suite B");
    EXPECT_TRUE(history[0]->skipped());
    EXPECT_EQ(history[1]->testSuiteName(), "Suite A");
    EXPECT_FALSE(history[1]->skipped());
    // The cancel that came before any suite is still recorded, as a skipped entry without a name.
    EXPECT_FALSE(history[2]->testSuiteName());
    EXPECT_TRUE(history[2]->skipped());
    EXPECT_GT(*history[0]->date(), *history[2]->date());
    // A history event follows each completion or cancel, the two things that add an entry.
    // Starting a suite adds none.
    EXPECT_EQ(fx.screen->events(),
              (std::vector<std::string>{"cancelSuite", "history", "startSuite Suite A", "completeSuite Suite A", "history",
                                        "startSuite Suite B", "cancelSuite", "history"}));
    EXPECT_EQ(device->currentTestSuiteName(), "Suite B");   // never cleared
}

TEST_F(DADeviceTest, PausesAndResumesShowAndHidePanels)
{
    struct Case {
        std::function<void()> event;
        std::vector<std::string> shown;
    };
    // The Wi-Fi panel shows the suite's name, so a suite has to be started before the cases run.
    device->sessionDidStartTestSuite(session, "Suite A", "");
    auto err = [](int64_t code) { return core::Error::create(TSTErrorDomain, code); };
    // The same code can act differently by callback: -1003 shows nothing when the session pauses
    // but brings up the Wi-Fi panel when a result cannot be sent, while -1004 shows the network
    // panel in both. Accordingly, resuming the session hides the network panel only, and resuming
    // a result hides both.
    const Case cases[] = {
        {[&] { device->sessionDidPauseWithError(session, err(-1004)); }, {"showNetwork"}},
        {[&] { device->sessionDidPauseWithError(session, err(-1003)); }, {}},
        {[&] { device->sessionDidResume(session); }, {"hideNetwork"}},
        {[&] { device->sessionDidPauseSendingResultForTest(session, 1, err(-1003)); }, {"showWiFi Suite A"}},
        {[&] { device->sessionDidPauseSendingResultForTest(session, 1, err(-1004)); }, {"showNetwork"}},
        {[&] { device->sessionDidResumeSendingResultForTest(session, 1); }, {"hideNetwork", "hideWiFi"}},
        {[&] { device->sessionDidUpdateTestSuiteProgress(session, 0.25); }, {"progress 0.25"}},
    };
    for (const auto& c : cases) {
        fx.screen->clear();
        c.event();
        EXPECT_EQ(fx.screen->events(), c.shown);
    }
}

// ---- Assets

TEST_F(DADeviceTest, AssetsComeThroughTheSessionAndFailuresAnswerNoData)
{
    auto s = startDevice();
    ASSERT_TRUE(s);
    // The fake session serves assets from this map, so a name that is not in it stands for a
    // failed download.
    s->assets["pattern-1"] = core::Data::fromString("PNG");
    // The device is the host's asset responder, and the host gets only a weak pointer, so
    // registering does not keep the device alive.
    EXPECT_EQ(fx.host->responder.lock(), std::static_pointer_cast<VKAssetResponder>(device));

    std::optional<core::Data> got;
    bool called = false;
    device->getAsset("pattern-1", [&](std::optional<core::Data> d) {
        called = true;
        got = d;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(got, core::Data::fromString("PNG"));

    // The capture has to exist before the request whose log line it should catch.
    core::LogCapture capture;
    called = false;
    device->getAsset("missing", [&](std::optional<core::Data> d) {
        called = true;
        got = d;
    });
    // The completion runs on failure too, with no data, so whoever asked for the asset is not left
    // waiting.
    EXPECT_TRUE(called);
    EXPECT_FALSE(got);
    EXPECT_TRUE(capture.contains("Error downloading asset: missing, "));
}

// ---- Buttons, gestures, skip alert

TEST_F(DADeviceTest, GesturesAreBlockedOnceAndReleasedOnce)
{
    device->enableSystemGestures();   // none held: nothing
    device->disableSystemGestures();
    // A second call while a block is held takes no further one. Calls are not counted, so the
    // single enable below releases it.
    device->disableSystemGestures();
    EXPECT_EQ(*fx.gestures.taken, 1);
    EXPECT_EQ(*fx.gestures.alive, 1);
    device->enableSystemGestures();
    EXPECT_EQ(*fx.gestures.alive, 0);
    EXPECT_FALSE(device->disableSystemGesturesAssertion());
}

TEST_F(DADeviceTest, OnlyTheTwelveButtonEventsOpenTheSkipAlert)
{
    std::vector<uint64_t> opening;
    // Trying each of the 64 single bits shows both that the twelve events pass and that the other
    // 52 do not.
    for (int bit = 0; bit < 64; ++bit)
        if (DADevice::opensSkipAlert(uint64_t(1) << bit))
            opening.push_back(uint64_t(1) << bit);
    EXPECT_EQ(opening, (std::vector<uint64_t>{0x2, 0x4, 0x8, 0x20, 0x80, 0x200, 0x800, 0x2000, 0x8000, 0x20000, 0x80000,
                                              0x200000}));
    EXPECT_FALSE(DADevice::opensSkipAlert(0));
    EXPECT_FALSE(DADevice::opensSkipAlert(0x6));   // two bits at once is not one of them
}

TEST_F(DADeviceTest, SkipAlertOneAtATimeAndSkipCancelsTheRunningTest)
{
    TSTLocalization::setLocalizedStrings({{"SKIP_SUITE", "Skip %@?"}, {"SKIP", "Skip"}, {"CANCEL", "Continue"}});
    ASSERT_TRUE(startDevice());
    device->sessionDidStartTestSuite(session, "Suite A", "");
    startTest(kScreenTest);
    ASSERT_EQ(fx.monitor->targets.size(), 1u);

    fx.monitor->press(0x10);   // swallowed
    fx.monitor->press(0x2);
    ASSERT_TRUE(alerts->waitForAlerts(1));
    auto first = alerts->alert(0);
    EXPECT_EQ(first->options.get("header"), core::Value("Skip Suite A?"));
    // Continuing is the default button and skipping the alternate one, so only an Alternate
    // response may lead to a cancel.
    EXPECT_EQ(first->options.get("defaultButtonTitle"), core::Value("Continue"));
    EXPECT_EQ(first->options.get("alternateButtonTitle"), core::Value("Skip"));
    EXPECT_EQ(first->options.get("topMost"), core::Value(true));
    EXPECT_EQ(first->options.get("MRLSUserNotificationAlertServiceName"), core::Value("com.tamber.Checkwell"));
    EXPECT_FALSE(first->options.contains("message"));

    first->answer(DABlockingAlert::Response::Default);   // "Continue": the test goes on
    // The answered alert is let go on a worker. Until then the factory drops further requests, so
    // pressing again without this wait could open nothing.
    ASSERT_TRUE(eventually([&] { return !DAUserInterruptAlertFactory::sharedInstance()->visibleAlert(); }));
    EXPECT_EQ(alerts->count(), 1u);
    EXPECT_EQ(fx.host->cancelCount(), 0);

    fx.monitor->press(0x8);   // after an answer the next press opens a new one
    ASSERT_TRUE(alerts->waitForAlerts(2));
    alerts->alert(1)->answer(DABlockingAlert::Response::Alternate);   // "Skip"
    // The skip handler runs on the worker that showed the alert, so the cancel has to be waited
    // for.
    ASSERT_TRUE(waitUntil(fx.host->condition, [&] { return fx.host->cancels == 1; }));
    TSTLocalization::setLocalizedStrings({});
}

TEST_F(DADeviceTest, SkipAlertStillShownWhenItsTestEndsIsDismissedAndCancelsNothingLater)
{
    ASSERT_TRUE(startDevice());
    startTest(kScreenTest);
    fx.monitor->press(0x4);
    ASSERT_TRUE(alerts->waitForAlerts(1));
    auto shown = alerts->alert(0);

    fx.host->complete(0, vkResult(0), nullptr);   // the test ends with the alert up
    // Nobody has answered, so the response that appears here comes from the device taking down the
    // alert of the finished test.
    ASSERT_TRUE(waitUntil(alerts->condition, [&] { return shown->response.has_value(); }));
    EXPECT_EQ(*shown->response, DABlockingAlert::Response::Dismissed);

    // With another test running, a skip meant for the first one would cancel the wrong test if it
    // were still obeyed.
    startTest(kScreenTest);   // the next test
    shown->answer(DABlockingAlert::Response::Alternate);   // a "SKIP" that comes too late
    ASSERT_TRUE(eventually([&] { return !DAUserInterruptAlertFactory::sharedInstance()->visibleAlert(); }));
    EXPECT_EQ(fx.host->cancelCount(), 0);
    EXPECT_EQ(fx.host->begunCount(), 2u);
}

TEST_F(DADeviceTest, AnAlertThatCannotBeMadeCancelsNothing)
{
    alerts->failCreation = true;
    core::LogCapture capture;
    ASSERT_TRUE(startDevice());
    startTest(kScreenTest);
    fx.monitor->press(0x2);
    // The log line shows that the press has been handled. Without waiting for it, zero cancels
    // would prove nothing.
    ASSERT_TRUE(eventually([&] { return capture.contains("Could not create the alert"); }));
    EXPECT_EQ(fx.host->cancelCount(), 0);
}

TEST(DAUserInterruptAlertFactory, ARequestWhileOneIsShownIsDropped)
{
    auto service = std::make_shared<FakeAlertService>();
    DAPlatform_Embedded::setAlertService(service);
    auto factory = DAUserInterruptAlertFactory::sharedInstance();
    int skipped = 0;
    auto worker = core::Semaphore::create();
    // activateAlert holds its caller until the alert is answered, so the first request runs on a
    // worker while this thread makes the second.
    core::DispatchQueue::global()->async([&] {
        factory->activateAlert(std::string("Suite A"), [&] { ++skipped; });
        worker->signal();
    });
    ASSERT_TRUE(service->waitForAlerts(1));
    factory->activateAlert(std::string("Suite A"), [&] { skipped += 100; });   // returns at once: dropped
    EXPECT_EQ(service->count(), 1u);
    EXPECT_EQ(factory->visibleAlert()->suiteName(), "Suite A");

    service->alert(0)->answer(DABlockingAlert::Response::Alternate);
    // The worker uses this test's local variables by reference, so it has to be finished before
    // `skipped` is read.
    ASSERT_TRUE(worker->wait(core::Deadline::after(kSafetySeconds)));
    // A value of 1 means that only the first handler ran, since the dropped request would have
    // added 100.
    EXPECT_EQ(skipped, 1);
    EXPECT_FALSE(factory->visibleAlert());

    // With no suite started the title is formatted with an absent name.
    TSTLocalization::setLocalizedStrings({{"SKIP_SUITE", "Skip %@?"}});
    core::DispatchQueue::global()->async([&] {
        factory->activateAlert(std::nullopt, [] {});
        worker->signal();
    });
    ASSERT_TRUE(service->waitForAlerts(2));
    EXPECT_EQ(service->alert(1)->options.get("header"), core::Value("Skip (null)?"));
    // Dismissing releases the waiting worker just as an answer does, which the wait below
    // confirms.
    factory->dismissVisibleAlert();
    ASSERT_TRUE(worker->wait(core::Deadline::after(kSafetySeconds)));
    EXPECT_EQ(service->alert(1)->response, DABlockingAlert::Response::Dismissed);
    TSTLocalization::setLocalizedStrings({});
    DAPlatform_Embedded::setAlertService(nullptr);
}

TEST(DAPlatform, TheWatchIsNotInTheDiagnosticBootEnvironment)
{
    EXPECT_FALSE(DAPlatform::currentPlatform()->isQuadrillActive());
    EXPECT_EQ(DAPlatform::currentPlatform(), DAPlatform_Orrin::sharedInstance());
    // There is no embedded instance here, yet the alert service set through that class's static
    // setter is the one the current platform uses, as the next test shows.
    EXPECT_FALSE(DAPlatform_Embedded::sharedInstance());
}

TEST(DAPlatform, OnlyTheAlternateAnswerRunsTheHandler)
{
    struct Case {
        DABlockingAlert::Response response;
        bool handled;
    };
    const Case cases[] = {{DABlockingAlert::Response::Alternate, true},
                          {DABlockingAlert::Response::Default, false},
                          {DABlockingAlert::Response::Other, false},
                          {DABlockingAlert::Response::Dismissed, false}};
    for (const auto& c : cases) {
        auto service = std::make_shared<FakeAlertService>();
        DAPlatform_Embedded::setAlertService(service);
        bool handled = false;
        // The last argument is called with the alert once it is made. Answering from inside it
        // means no second thread is needed, and `handled` can be read as soon as the call returns.
        DAPlatform::currentPlatform()->activateSimpleAlert(
            "Title", std::string("Message"), "Go", "Stop", [&] { handled = true; },
            [&](std::shared_ptr<DABlockingAlert> alert) {
                // The cast holds only because the service set above is the fake one, whose alerts
                // are of this type.
                std::static_pointer_cast<FakeAlertService::Alert>(alert)->answer(c.response);
            });
        EXPECT_EQ(handled, c.handled);
        EXPECT_EQ(service->alert(0)->options.get("message"), core::Value("Message"));
        DAPlatform_Embedded::setAlertService(nullptr);
    }
}
