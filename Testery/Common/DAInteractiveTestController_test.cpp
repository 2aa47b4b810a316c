/*
 * Checks the life cycle of the interactive test base on a virtual clock, so delays of seconds pass
 * without waiting. StepTest opens the protected members and records which steps ran, and the
 * LifeCycle fixture owns the clock and one such test. The cases move time by hand where they need
 * it, then compare the record, the result and what is still held.
 */
#include <Core/VirtualClock.h>
#include <Testery/Common/DAInteractiveTestController.h>
#include <Zestor/ZUICActionSheetItem.h>
#include <Zestor/ZUICAlertSheetController.h>
#include <gtest/gtest.h>

namespace {

// A test with one step of its own, counting its clean-ups.
class StepTest : public DAInteractiveTestController {
public:
    int cleanUps = 0;
    std::vector<std::string> ran;

    void start() override { takeBacklightAssertion("Sarnet Diagnostics: Step Test Running", 10); }
    void cleanUp() override
    {
        ++cleanUps;
        // Without the base call the timer and the assertion would outlive the end.
        DAInteractiveTestController::cleanUp();
    }

    using DAInteractiveTestController::armTimer;
    using DAInteractiveTestController::backlightAssertion;
    using DAInteractiveTestController::guarded;
    using DAInteractiveTestController::hasTimer;
    using DAInteractiveTestController::performAfter;
    using DAInteractiveTestController::performOnMain;
    using DAInteractiveTestController::presentNoInputAlert;
    using DAInteractiveTestController::renewBacklightAssertion;
    using DAInteractiveTestController::takeBacklightAssertion;

    Step note(std::string what)
    {
        // Captures a plain this, which holds because the fixture keeps the test alive. The order
        // of the entries is the order in which steps ran.
        return [this, what] { ran.push_back(what); };
    }
};

struct LifeCycle : ::testing::Test {
    // Declared before the test, so the clock is there first and is destroyed last.
    core::VirtualTime time;
    std::shared_ptr<StepTest> test = std::make_shared<StepTest>();

    std::shared_ptr<ZUICAlertSheetController> alert() const
    {
        // Null when nothing is presented or when it is not an alert sheet, so cases assert on it
        // before use.
        return std::dynamic_pointer_cast<ZUICAlertSheetController>(test->presentedViewController());
    }
    void choose(size_t action) const
    {
        auto item = alert()->actions().at(action);
        // Calls the handler directly with its item, standing in for a tap, so one alert can be
        // chosen from more than once.
        item->actionHandler()(item);
    }
};

}

TEST_F(LifeCycle, TheTestEndsOnceAndFinishesAfterItsDelay)
{
    test->start();
    test->endTestWithStatusCode(7, {{"k", 1}}, 1.0);
    // Differs in code, data and delay, so any effect of a second end would show in the checks
    // below.
    test->endTestWithStatusCode(0, {}, 0);
    EXPECT_TRUE(test->hasEnded());
    EXPECT_EQ(test->result()->statusCode(), 7);
    EXPECT_EQ(test->result()->data(), (core::Dictionary{{"k", 1}}));
    EXPECT_EQ(test->cleanUps, 1);
    EXPECT_EQ(test->backlightAssertion(), nullptr);
    EXPECT_FALSE(test->isFinished()) << "the last screen stays for the delay";
    // 0.99 and then 0.02 seconds bracket the delay of 1.0: still open at 0.99, finished at 1.01.
    time.advance(0.99);
    EXPECT_FALSE(test->isFinished());
    time.advance(0.02);
    EXPECT_TRUE(test->isFinished());
    test->teardown();
    test->teardown();
    // One clean-up from the end and one from each of the two teardowns.
    EXPECT_EQ(test->cleanUps, 3) << "teardown cleans up again and finds nothing";
}

TEST_F(LifeCycle, ArmingATimerDropsTheHeldOne)
{
    test->armTimer(1, test->note("first"));
    test->armTimer(2, test->note("second"));
    // Goes past both due times, 1 and 2 seconds, so a first timer that survived would be recorded
    // too.
    time.advance(5);
    EXPECT_EQ(test->ran, (std::vector<std::string>{"second"}));
    EXPECT_FALSE(test->result()->statusCode());
}

TEST_F(LifeCycle, ARepeatingTimerTicksUntilTheEnd)
{
    test->start();
    test->armTimer(1, test->note("tick"), true);
    // Halfway between ticks: those at 1, 2 and 3 seconds have run and the one at 4 has not.
    time.advance(3.5);
    EXPECT_EQ(test->ran.size(), 3u);
    test->endTestWithStatusCode(0);
    EXPECT_FALSE(test->hasTimer());
    time.advance(3);
    EXPECT_EQ(test->ran.size(), 3u) << "clean-up stopped it";
}

TEST_F(LifeCycle, NothingRunsOrIsArmedAfterTheEnd)
{
    test->start();
    test->armTimer(1, test->note("timer"));
    test->performAfter(0.5, test->note("delayed"));
    test->performOnMain(test->note("hop"));
    // Wrapped before the end and called after it, which shows that the flag is read at the call.
    auto late = test->guarded(test->note("completion"));
    test->presentNoInputAlert(test->note("retry"), test->note("continue"));
    ASSERT_NE(alert(), nullptr);
    test->endTestWithStatusCode(1);
    EXPECT_FALSE(test->hasTimer());

    // Passes the due times of both the delayed step, 0.5, and the timer, 1.
    time.advance(2);
    late();
    choose(0);
    choose(1);
    test->armTimer(1, test->note("rearmed"));
    test->renewBacklightAssertion("again", 5);
    test->takeBacklightAssertion("again", 5);
    time.advance(2);
    // The message is evaluated only on failure, so front is not called on an empty vector.
    EXPECT_TRUE(test->ran.empty()) << test->ran.front();
    EXPECT_FALSE(test->hasTimer());
    EXPECT_EQ(test->backlightAssertion(), nullptr);
}

TEST_F(LifeCycle, StepsRunWhileTheTestGoesOn)
{
    test->performAfter(0.5, test->note("delayed"));
    test->performOnMain(test->note("hop"));
    time.advance(1);
    test->guarded(test->note("completion"))();
    // The hop was posted second but has no delay, so it runs before the step due at 0.5 seconds.
    EXPECT_EQ(test->ran, (std::vector<std::string>{"hop", "delayed", "completion"}));

    test->presentNoInputAlert(test->note("retry"), test->note("continue"));
    ASSERT_NE(alert(), nullptr);
    EXPECT_TRUE(alert()->useNonWindowPresentation());
    EXPECT_EQ(alert()->message(), "NO_INPUT_DETECTED");
    ASSERT_EQ(alert()->actions().size(), 2u);
    EXPECT_EQ(alert()->actions()[0]->title(), "RETRY");
    EXPECT_EQ(alert()->actions()[1]->title(), "CONTINUE");
    choose(1);
    EXPECT_EQ(test->ran.back(), "continue");
}

TEST_F(LifeCycle, TheAssertionIsTakenOnceAndRenewedInPlace)
{
    test->start();
    auto first = test->backlightAssertion();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->reason(), "Sarnet Diagnostics: Step Test Running");
    EXPECT_EQ(first->display(), kMRLSMainDisplayBacklight);
    EXPECT_TRUE(first->willPreventScreenOff());
    EXPECT_FALSE(first->willPreventGestures());
    test->takeBacklightAssertion("other", 3);
    EXPECT_EQ(test->backlightAssertion(), first);
    test->renewBacklightAssertion("Sarnet Diagnostics: Step Test Running", 3);
    EXPECT_NE(test->backlightAssertion(), first);
    // The local pointer keeps the replaced assertion alive, so its state can still be read.
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(test->backlightAssertion()->timeoutSeconds(), 3);
}

TEST(LifeCyclePresentation, PortraitWithoutStatusBar)
{
    // May live on the stack because these four answers do not need shared_from_this.
    StepTest test;
    EXPECT_TRUE(test.prefersStatusBarHidden());
    EXPECT_FALSE(test.shouldAutorotate());
    EXPECT_EQ(test.supportedInterfaceOrientations(), 2);
    EXPECT_EQ(test.preferredInterfaceOrientationForPresentation(), 1);
}
