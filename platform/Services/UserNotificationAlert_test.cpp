/*
 * Tests alerts together with their center: blocking waits, queued answers, time-outs, response
 * handlers, refused options and the order of the visible alerts. Each test makes its own center,
 * so no queued answer or visible alert leaks into another test. Time-out tests move a virtual
 * clock instead of sleeping, and tests with a second thread join it before they read what it
 * wrote.
 */
#include <Core/Thread.h>
#include <Core/VirtualClock.h>
#include <Services/UserNotificationAlert.h>
#include <Services/UserNotificationAlertCenter.h>
#include <gtest/gtest.h>
#include <thread>

using services::UserNotificationAlert;
using services::UserNotificationAlertCenter;
using services::UserNotificationResponse;

namespace {

// Valid options with a default and an alternate button but no third one, so Alternate, Default and
// Cancel can all be given. Tests of bad input start from these and spoil one key.
core::Dictionary skipOptions()
{
    core::MutableDictionary o;
    o.set(UserNotificationAlert::kHeaderKey, "Skip the suite?");
    o.set(UserNotificationAlert::kDefaultButtonKey, "CANCEL");
    o.set(UserNotificationAlert::kAlternateButtonKey, "SKIP");
    o.set(UserNotificationAlert::kTopMostKey, true);
    o.set(UserNotificationAlert::kServiceNameKey, "com.tamber.Checkwell");
    return o.build();
}

}

// Checks the hand-over between two threads for three different answers, with a new center for each
// so that no state carries over.
TEST(UserNotificationAlert, BlocksItsCallerUntilAnotherThreadAnswers)
{
    for (auto answer : {UserNotificationResponse::Alternate, UserNotificationResponse::Default,
                        UserNotificationResponse::Cancel}) {
        auto center = UserNotificationAlertCenter::create();
        std::optional<UserNotificationResponse> got;
        std::shared_ptr<UserNotificationAlert> made;
        std::thread waiter([&] {
            // A timeout of 0 sets no deadline, so only the answer given below can end the wait.
            made = center->createAlert(skipOptions(), 0, 0, nullptr);
            got = made->waitForResponse();
        });
        // The wearer's side: wait for the alert to show (the deadline is only a safety limit), then answer.
        auto shown = center->waitForAlert(core::Deadline::after(10));
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->header(), "Skip the suite?");
        EXPECT_EQ(shown->alternateButtonTitle(), "SKIP");
        EXPECT_TRUE(shown->isTopMost());
        // The waiter writes this only after an answer, and none has been given yet, so reading it
        // here does not race with the other thread.
        EXPECT_FALSE(got.has_value());
        EXPECT_TRUE(shown->answer(answer));
        // Joined before the comparison, because the waiter stores its result some time after
        // answer has returned.
        waiter.join();
        EXPECT_EQ(got, answer);
        EXPECT_FALSE(shown->answer(UserNotificationResponse::Default)) << "the first answer wins";
        EXPECT_TRUE(center->visibleAlerts().empty());
    }
}

// Follows a queue of Alternate, Default through three alerts. The first lacks the alternate button
// and takes nothing, the second takes Alternate and the third takes Default.
TEST(UserNotificationAlert, QueuedAnswersGoToTheNextAlertsThatCanTakeThem)
{
    auto center = UserNotificationAlertCenter::create();
    // No alert is visible yet, so both answers go into the queue instead of being given at once.
    center->enqueueAnswer(UserNotificationResponse::Alternate);
    center->enqueueAnswer(UserNotificationResponse::Default);

    core::MutableDictionary plain;
    plain.set(UserNotificationAlert::kHeaderKey, "No alternate button");
    auto first = center->createAlert(plain.build(), 0, 0, nullptr);
    EXPECT_FALSE(first->isAnswered()) << "it has no alternate button: the answer waits";
    // Still 2: the Default behind the front answer would fit this alert, but the queue is not
    // searched past its front.
    EXPECT_EQ(center->queuedAnswerCount(), 2u);
    first->answer(UserNotificationResponse::Default);

    auto second = center->createAlert(skipOptions(), 0, 0, nullptr);
    EXPECT_EQ(second->waitForResponse(), UserNotificationResponse::Alternate);
    auto third = center->createAlert(skipOptions(), 0, 0, nullptr);
    EXPECT_EQ(third->waitForResponse(), UserNotificationResponse::Default);
    EXPECT_EQ(center->queuedAnswerCount(), 0u);
}

// Checks both sides of the deadline with a thread blocked in waitForResponse: at 29 of 30 the
// alert is open, at 31 the wait ends with Cancel.
TEST(UserNotificationAlert, TimeOutAnswersCancelUnderTheVirtualClock)
{
    // Set up before the alert is made, because createAlert turns the timeout into a fixed point on
    // the monotonic clock.
    core::VirtualTime time;
    auto center = UserNotificationAlertCenter::create();
    auto alert = center->createAlert(skipOptions(), 30, 0, nullptr);
    std::optional<UserNotificationResponse> got;
    std::thread waiter([&] { got = alert->waitForResponse(); });
    time.advance(29);
    EXPECT_FALSE(alert->isAnswered());
    time.advance(2);
    waiter.join();
    EXPECT_EQ(got, UserNotificationResponse::Cancel);
}

// Covers a handler set before the answer and one set after it. Each case checks the value, the
// number of calls and the thread of the call.
TEST(UserNotificationAlert, AResponseHandlerHearsTheFirstAnswerOnceOnTheAnsweringThread)
{
    struct Case {
        const char* what;
        bool answerFirst;         // answered (by a queued answer) before the handler is set
        bool fromAnotherThread;
        UserNotificationResponse answer;
    };
    const Case cases[] = {
        {"answered later on this thread", false, false, UserNotificationResponse::Alternate},
        {"answered later on another thread", false, true, UserNotificationResponse::Default},
        {"answered before the handler is set", true, false, UserNotificationResponse::Alternate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto center = UserNotificationAlertCenter::create();
        // Queued before the alert exists, so createAlert gives the answer itself and the alert
        // comes back already answered.
        if (c.answerFirst)
            center->enqueueAnswer(c.answer);
        auto alert = center->createAlert(skipOptions(), 0, 0, nullptr);
        std::vector<std::pair<UserNotificationResponse, std::thread::id>> heard;
        alert->onResponse([&](UserNotificationResponse r) { heard.push_back({r, std::this_thread::get_id()}); });
        // For an alert already answered the handler must run inside onResponse, so one call is
        // expected at once; otherwise none until the answer below.
        EXPECT_EQ(heard.size(), c.answerFirst ? 1u : 0u);
        std::thread::id answering = std::this_thread::get_id();
        if (!c.answerFirst) {
            if (c.fromAnotherThread) {
                core::Thread wearer("wearer", [&] { alert->answer(c.answer); });
                answering = wearer.id();
                wearer.join();
            } else {
                alert->answer(c.answer);
            }
        }
        // A second answer must be refused and must not reach the handler, which is why the calls
        // are counted after it.
        EXPECT_FALSE(alert->answer(UserNotificationResponse::Cancel)) << "the first answer wins";
        ASSERT_EQ(heard.size(), 1u) << "heard once";
        EXPECT_EQ(heard[0].first, c.answer);
        EXPECT_EQ(heard[0].second, answering);
        EXPECT_TRUE(center->visibleAlerts().empty());
    }
}

// Here no thread is in waitForResponse, so the time-out has to reach the handler through the clock
// alone.
TEST(UserNotificationAlert, AResponseHandlerHearsTheTimeOutWithoutAnyoneWaiting)
{
    core::VirtualTime time;
    auto center = UserNotificationAlertCenter::create();
    auto alert = center->createAlert(skipOptions(), 30, 0, nullptr);
    std::optional<UserNotificationResponse> heard;
    alert->onResponse([&](UserNotificationResponse r) { heard = r; });
    time.advance(29);
    EXPECT_FALSE(heard);
    // The clock goes from 29 to 31, past the deadline of 30. The next line reads the result
    // without waiting, so the handler must have run by the time advance returns.
    time.advance(2);
    EXPECT_EQ(heard, UserNotificationResponse::Cancel);
    EXPECT_TRUE(center->visibleAlerts().empty());

    // Answered in time: the time-out that comes later changes nothing.
    auto answered = center->createAlert(skipOptions(), 30, 0, nullptr);
    int calls = 0;
    answered->onResponse([&](UserNotificationResponse) { ++calls; });
    answered->answer(UserNotificationResponse::Alternate);
    // This alert was made at 31 and is due at 61. The clock now reaches 62, and a late time-out
    // must neither call the handler again nor replace Alternate.
    time.advance(31);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answered->response(), UserNotificationResponse::Alternate);
}

// Each case puts a value of the wrong kind under one key of otherwise valid options, so the error
// can only come from that key.
TEST(UserNotificationAlert, BadOptionsAreRefusedWithAnError)
{
    struct Case {
        const char* what;
        const char* key;
        core::Value value;
    };
    const Case cases[] = {
        {"header of the wrong kind", UserNotificationAlert::kHeaderKey, core::Value(int64_t(3))},
        {"message of the wrong kind", UserNotificationAlert::kMessageKey, core::Value(true)},
        {"button title of the wrong kind", UserNotificationAlert::kAlternateButtonKey, core::Value(core::Array())},
        {"top-most as text", UserNotificationAlert::kTopMostKey, core::Value("YES")},
        {"service name of the wrong kind", UserNotificationAlert::kServiceNameKey, core::Value(1.5)},
    };
    auto center = UserNotificationAlertCenter::create();
    for (const auto& c : cases) {
        core::MutableDictionary o(skipOptions());
        o.set(c.key, c.value);
        core::ErrorPtr error;
        EXPECT_FALSE(center->createAlert(o.build(), 0, 0, &error)) << c.what;
        ASSERT_TRUE(error) << c.what;
        EXPECT_EQ(error->code(), UserNotificationAlert::BadOptions) << c.what;
    }
    core::ErrorPtr error;
    EXPECT_FALSE(center->createAlert({}, 0, 0, &error)) << "no header";
    // Options are read before an alert is listed, so none of the refused ones may have become
    // visible.
    EXPECT_TRUE(center->visibleAlerts().empty());
}

// With only a header given, the default button gets the title OK and the other two do not exist.
TEST(UserNotificationAlert, AnswersForButtonsTheAlertLacksAreRefused)
{
    auto center = UserNotificationAlertCenter::create();
    core::MutableDictionary o;
    o.set(UserNotificationAlert::kHeaderKey, "Only OK");
    auto alert = center->createAlert(o.build(), 0, 0, nullptr);
    EXPECT_EQ(alert->defaultButtonTitle(), "OK");
    EXPECT_FALSE(alert->answer(UserNotificationResponse::Alternate));
    EXPECT_FALSE(alert->answer(UserNotificationResponse::Other));
    // The two refused answers must not have used up the alert: the first one it can take still
    // succeeds.
    EXPECT_TRUE(alert->answer(UserNotificationResponse::Default));
}

// Shows low, top and later in that order, with only top being top-most, then ends them from the
// front and compares the presenter's events with the full sequence.
TEST(UserNotificationAlert, FrontAlertIsTheNewestTopMostOneAndThePresenterSeesEachComeAndGo)
{
    auto center = UserNotificationAlertCenter::create();
    std::vector<std::string> events;
    center->setPresenter({[&](const auto& a) { events.push_back("shown " + a->header()); },
                          [&](const auto& a) { events.push_back("ended " + a->header()); }});
    auto make = [&](const char* header, bool topMost) {
        core::MutableDictionary o;
        o.set(UserNotificationAlert::kHeaderKey, header);
        o.set(UserNotificationAlert::kTopMostKey, topMost);
        return center->createAlert(o.build(), 0, 0, nullptr);
    };
    auto low = make("low", false);
    auto top = make("top", true);
    auto later = make("later", false);
    // Newest first gives later, top, low; moving the top-most one ahead gives top, later, low.
    EXPECT_EQ(center->frontAlert(), top);
    auto all = center->visibleAlerts();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1], later);
    EXPECT_EQ(all[2], low);

    EXPECT_TRUE(center->answerFrontAlert(UserNotificationResponse::Default));
    EXPECT_EQ(top->response(), UserNotificationResponse::Default);
    EXPECT_EQ(center->frontAlert(), later);
    // A cancel ends an alert like any answer does, so the presenter must hear of it too.
    later->cancel();
    low->cancel();
    const std::vector<std::string> expected = {"shown low", "shown top", "shown later", "ended top", "ended later",
                                               "ended low"};
    EXPECT_EQ(events, expected);
}
