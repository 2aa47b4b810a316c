/*
 * Drives the presence check against a simulated near-field controller whose session start,
 * applets, serial number and library can each be made to fail. The first test maps every setup to
 * a status and log message through the whole check, the second calls the emulation ping directly,
 * and the third lets the session answer too late. The last covers cancellation and the forwarding
 * of session callbacks to a delegate. Virtual time measures the timeouts.
 */
#include <Core/Log.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <Testery/Common/testing/DAAdvancingRun.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-4002/FennickPresenceController.h>

using radios::NearField;
using Session = NearField::SessionStart;

namespace {

using Check = DACheckRun<FennickPresenceController>;

// A watch with (or without) the payment controller's service and a near-field controller as set up.
struct PaymentWatch : DAProbeFixture {
    // Starts from a controller that works in every respect and lets setUp change only what a case
    // is about. The field is handed to the fixture after setUp, so the check meets it fully
    // configured.
    PaymentWatch(bool control, bool tablet, const std::function<void(NearField&)>& setUp)
    {
        if (control)
            addNamed("brenmoor", "TamberBrenmoorControl");
        // The answer is a boolean either way, so `tablet` alone decides which ping runs.
        answers->setAnswer("slatra", tablet);
        auto field = NearField::create();
        field->setSecureElementPresent(true);
        field->setSerialNumber("04A1B2C3");
        field->setSessionStart(Session::Starts);
        // The cases below show the three parts: the applet identifiers the session offers, whether
        // it refuses to make an applet active, and whether it refuses to start card emulation.
        field->setSessionBehaviour({{kOSDBrenmoorEchoAppletIdentifier}, false, false});
        setUp(*field);
        setNearField(field);
    }
};

}

TEST(PaymentControllerPresence, RegistryAndPingGiveTheStatus)
{
    struct Case {
        const char* name;
        bool control;
        bool tablet;
        std::function<void(NearField&)> setUp;
        int64_t status;
        // Null when the case expects no particular message.
        const char* logged;
    };
    const Case cases[] = {
        {"card emulation of the echo applet", true, false, [](NearField&) {}, 0, nullptr},
        {"no controller in the registry", false, false, [](NearField&) {}, 2151, nullptr},
        {"echo applet missing", true, false,
         [](NearField& f) { f.setSessionBehaviour({{"A0000000031010"}, false, false}); }, 2150,
         "Could not find applet: D27600008554657374010101!"},
        {"applet refused", true, false,
         [](NearField& f) { f.setSessionBehaviour({{kOSDBrenmoorEchoAppletIdentifier}, true, false}); }, 2150,
         "Could not set applet!"},
        {"card emulation refused", true, false,
         [](NearField& f) { f.setSessionBehaviour({{kOSDBrenmoorEchoAppletIdentifier}, false, true}); }, 2150,
         "Could not start card emulation!"},
        {"session fails to start", true, false, [](NearField& f) { f.setSessionStart(Session::Fails); }, 2150,
         "Error occurred trying to start Contactless Session!"},
        {"no library: the wait runs out", true, false, [](NearField& f) { f.setLibraryInstalled(false); }, 2150,
         "Timeout occurred trying to start Echo Applet!"},
        {"tablet, 4-character serial", true, true, [](NearField& f) { f.setSerialNumber("04A1"); }, 0, nullptr},
        {"tablet, 3-character serial", true, true, [](NearField& f) { f.setSerialNumber("04A"); }, 2150, nullptr},
        {"tablet, no secure element", true, true, [](NearField& f) { f.setSecureElementPresent(false); }, 2150,
         nullptr},
        {"tablet, no library", true, true, [](NearField& f) { f.setLibraryInstalled(false); }, 2150, nullptr},
    };
    for (const auto& c : cases) {
        // A new clock and watch for each case keep one case's timeout and settings out of the
        // next.
        core::VirtualTime time;
        PaymentWatch watch(c.control, c.tablet, c.setUp);

        core::LogCapture capture;
        // Declared outside the lambda so the outcome is still there once runAdvancing() returns.
        Check run;
        runAdvancing(time, [&] { run = Check::run(); });
        EXPECT_EQ(run.status(), c.status) << c.name;
        if (c.logged) {
            EXPECT_TRUE(capture.contains(c.logged)) << c.name;
        }
    }
}

TEST(PaymentControllerPresence, EveryPingEndsItsSession)
{
    struct Case {
        const char* name;
        std::function<void(NearField&)> setUp;
        bool answered;
    };
    const Case cases[] = {
        {"emulation ran", [](NearField&) {}, true},
        {"applet missing", [](NearField& f) { f.setSessionBehaviour({{"A0000000031010"}, false, false}); }, false},
        {"emulation refused",
         [](NearField& f) { f.setSessionBehaviour({{kOSDBrenmoorEchoAppletIdentifier}, false, true}); }, false},
    };
    for (const auto& c : cases) {
        core::VirtualTime time;
        PaymentWatch watch(true, false, c.setUp);

        auto check = std::make_shared<FennickPresenceController>();
        // Fetching the access first creates and caches it, so the ping below uses this same object
        // and its session can be inspected afterwards.
        auto access = check->nearField();
        bool answered = false;
        runAdvancing(time, [&] { answered = check->pingNearField(nullptr); });
        EXPECT_EQ(answered, c.answered) << c.name;
        // The access keeps a session only when its card emulation started, and stopCardEmulation()
        // does not clear that pointer. After the successful ping the session can therefore still
        // be asked whether it ended; without one these expectations are skipped.
        if (auto session = access->contactlessSession()) {
            EXPECT_TRUE(session->isEnded()) << c.name;
            EXPECT_FALSE(session->isEmulatingCard()) << c.name;
        }
    }
}

TEST(PaymentControllerPresence, ASessionAnsweringAfterTheWaitIsEndedNotEmulating)
{
    core::VirtualTime time;
    // The answer comes at 6 s, one second after the 5.0 s wait is over.
    PaymentWatch watch(true, false, [](NearField& f) { f.setSessionAnswerDelay(6); });

    core::LogCapture capture;
    Check run;
    double seconds = runAdvancing(time, [&] { run = Check::run(); });
    EXPECT_EQ(run.status(), 2150);
    EXPECT_NEAR(seconds, 5.0, 0.1);
    EXPECT_TRUE(capture.contains("Timeout occurred trying to start Echo Applet!"));
    // The check and its near-field access are gone when the late answer comes; it only ends its session.
    std::weak_ptr<OSDBrenmoor> access = run.controller->nearField();
    // Drops the controller and with it the last strong reference to the access.
    run = Check{};
    EXPECT_TRUE(access.expired());
    // Moves the clock from about 5 s to about 7 s, past the answer due at 6 s. The handler then
    // returns before it looks for the applet, so none of its "Could not" messages may appear.
    time.advance(2);
    EXPECT_FALSE(capture.contains("Could not"));
}

TEST(PaymentControllerPresence, CancelledStoresNoStatusAndTheEchoAppletReachesTheDelegate)
{
    PaymentWatch watch(true, false, [](NearField&) {});
    // This watch would give status 0, so an empty status shows that start() skipped the check.
    EXPECT_EQ(Check::run({}, [](auto& check) { check.vk_cancel(); }).status(), std::nullopt);

    struct Listener : OSDBrenmoorDelegate {
        int fields = 0, ends = 0, echoes = 0;
        void osdBrenmoorDidDetectField() override { ++fields; }
        void osdBrenmoorDidEndUnexpectedly() override { ++ends; }
        void osdBrenmoorDidSelectEchoApplet() override { ++echoes; }
    };
    // The access holds its delegate weakly, so the test has to keep the listener alive itself.
    auto listener = std::make_shared<Listener>();
    auto access = OSDBrenmoor::initWithDelegate(listener);
    // The session only serves as an argument: the callbacks are called by hand, without starting
    // any emulation.
    radios::PXContactlessSession session({});
    access->contactlessSessionDidDetectField(session, true);
    // Another applet's selection must not be forwarded; only the next call may raise `echoes`, to
    // 1.
    access->contactlessSessionDidSelectApplet(session, {"A0000000031010"});
    access->contactlessSessionDidSelectApplet(session, {kOSDBrenmoorEchoAppletIdentifier});
    access->contactlessSessionDidEndUnexpectedly(session);
    EXPECT_EQ(listener->fields, 1);
    EXPECT_EQ(listener->echoes, 1) << "only the echo applet";
    EXPECT_EQ(listener->ends, 1);
    EXPECT_EQ(access->serverRegistrationInfo(), std::nullopt);
}
