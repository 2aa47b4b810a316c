/*
 * Drives a SystemHub directly, with no channel between: the fixture gives each test a new hub,
 * attaches fake clients under chosen pids and sends protocol operations through `handle`. What the
 * hub pushes or asks is recorded in the FakeClient it was meant for, and the reply comes back
 * through `call`, so a test can check both ends of an operation. Nothing here waits, so each
 * effect has to be complete when `handle` returns. Hub state carries over between the rows of a
 * table; the tables that compare records clear them before each row.
 */
#include <System/SystemHub.h>

#include <System/SystemProtocol.h>
#include <bit>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace sys;

namespace {

// A client that records what the hub pushes and answers button offers as it was told, per listener token.
struct FakeClient : HubClient {
    std::vector<std::pair<std::string, core::Array>> pushes;
    std::vector<int64_t> offered;                 // tokens, in the order asked
    std::map<int64_t, std::optional<bool>> answers;   // absent: the client cannot answer (gone)

    void push(const std::string& operation, core::Array arguments) override { pushes.push_back({operation, arguments}); }
    void ask(const std::string&, core::Array arguments, std::function<void(std::optional<core::Array>)> answer) override
    {
        // The first element of an offer is the listener's token, as in [token, button, event]. The
        // operation name is ignored, so whatever is asked gets recorded as an offer.
        int64_t token = arguments[0].integerValue();
        offered.push_back(token);
        // An absent token and one mapped to an empty optional both answer nullopt, so a table row
        // can store its optional as it is. False is different: the listener was reached and
        // declined.
        auto it = answers.find(token);
        if (it == answers.end() || !it->second)
            return answer(std::nullopt);
        // Answered before `ask` returns, so a press runs down the whole chain within one `handle`
        // call.
        answer(core::Array{*it->second});
    }
    // Counts one operation only, so pushes of other kinds do not disturb the expected number.
    size_t count(const std::string& operation) const
    {
        size_t n = 0;
        for (auto& p : pushes)
            n += p.first == operation;
        return n;
    }
};

struct Hub : ::testing::Test {
    std::shared_ptr<SystemHub> hub = SystemHub::create();

    // The hub and the test share the fake, so its records stay readable after the hub has removed
    // the client. For pid 10 the credentials are {10, 501, "p10"}; tests use different pids
    // because the front window is reported by pid.
    std::pair<SystemHub::ClientID, std::shared_ptr<FakeClient>> client(pid_t pid)
    {
        auto c = std::make_shared<FakeClient>();
        return {hub->addClient(c, {pid, 501, "p" + std::to_string(pid)}), c};
    }
    // Empty when no reply came, which a test can tell from a refusal's empty array. The lambda
    // writes to a local, so this suits only operations that answer before `handle` returns.
    std::optional<core::Array> call(SystemHub::ClientID id, const char* op, core::Array args)
    {
        std::optional<core::Array> got;
        hub->handle(id, op, args, [&](core::Array reply) { got = reply; });
        return got;
    }
};

}

TEST_F(Hub, AButtonGoesDownTheChainOfEveryClientByPriorityUntilOneConsumes)
{
    auto [app, appClient] = client(10);
    auto [test, testClient] = client(20);
    auto [other, otherClient] = client(30);
    // The lowest priority is added first, so the order of adding alone would give the wrong chain.
    // The expected one is 5 (200), 7 (200), 1 (26).
    call(app, op::kButtonsAdd, {1, 26});
    call(test, op::kButtonsAdd, {5, 200});
    call(other, op::kButtonsAdd, {7, 200});   // equal priority: after the earlier one

    struct Case {
        const char* what;
        std::optional<bool> test, other, app;
        std::vector<int64_t> testAsked, otherAsked, appAsked;
        bool consumed;
    };
    // In the second row 5 declines and 7 consumes, so 1 must not be asked and the reply is true.
    // The lists therefore check where the offer stops as well as its outcome.
    const Case cases[] = {
        {"the test's monitor consumes", true, false, false, {5}, {}, {}, true},
        {"declined: passed on to the next", false, true, false, {5}, {7}, {}, true},
        {"nobody consumes", false, false, false, {5}, {7}, {1}, false},
        {"a client that cannot answer is passed over", std::nullopt, std::nullopt, true, {5}, {7}, {1}, true},
    };
    for (const auto& c : cases) {
        testClient->offered.clear(), otherClient->offered.clear(), appClient->offered.clear();
        testClient->answers[5] = c.test;
        otherClient->answers[7] = c.other;
        appClient->answers[1] = c.app;
        // The app sends the press itself and gains no precedence by it: its own listener is still
        // asked last.
        auto reply = call(app, op::kButtonsPress, {2, 0});
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ((*reply)[0].boolValue(), c.consumed) << c.what;
        EXPECT_EQ(testClient->offered, c.testAsked) << c.what;
        EXPECT_EQ(otherClient->offered, c.otherAsked) << c.what;
        EXPECT_EQ(appClient->offered, c.appAsked) << c.what;
    }
}

TEST_F(Hub, ARemovedClientLosesItsRegistrationsListenersWindowsAndAssertions)
{
    auto [a, aClient] = client(10);
    auto [b, bClient] = client(20);
    call(a, op::kNotifyRegister, {1, "n"});
    // Same token and same name as the first client, so removing one registration must go by client
    // to leave the other in place.
    call(b, op::kNotifyRegister, {1, "n"});
    call(b, op::kButtonsAdd, {3, 200});
    // Would consume the press if it were still asked, so the false reply at the end proves that
    // the listener is gone.
    bClient->answers[3] = true;
    call(a, op::kWindowVisible, {100});
    call(b, op::kWindowVisible, {200});
    // The third argument prevents screen-off, which is what lights the backlight; the fourth, for
    // gestures, plays no part here.
    call(b, op::kDisplayAssert, {1, "Rotack Test Running", true, false});
    EXPECT_EQ(hub->frontClient(), b);
    EXPECT_TRUE(hub->displayState().get("backlightOn")->boolValue());

    hub->removeClient(b);
    EXPECT_EQ(hub->clientCount(), 1u);
    EXPECT_EQ(hub->frontClient(), a) << "the window shown before is in front again";
    EXPECT_FALSE(hub->displayState().get("backlightOn")->boolValue()) << "its assertion went with it";
    bClient->pushes.clear();
    call(a, op::kNotifyPost, {"n"});
    EXPECT_EQ(bClient->pushes.size(), 0u);
    EXPECT_EQ(aClient->count(op::kNotifyDeliver), 1u);
    auto reply = call(a, op::kButtonsPress, {2, 0});
    EXPECT_FALSE((*reply)[0].boolValue()) << "its listener is out of the chain";
    EXPECT_FALSE(hub->handle(b, op::kNotifyPost, {"n"}, {})) << "a removed client is not served";
}

TEST_F(Hub, TheLastClientToShowAKeyWindowIsInFrontUntilItHidesIt)
{
    auto [a, aClient] = client(10);
    auto [b, bClient] = client(20);
    call(a, op::kWindowVisible, {1});
    EXPECT_TRUE((*call(a, op::kWindowFront, {}))[1].boolValue());
    // Both clients use window number 1, so windows have to be told apart by client as well as by
    // number.
    call(b, op::kWindowVisible, {1});
    auto front = *call(a, op::kWindowFront, {});
    // The reply carries the front client's pid, 20, and not the id that `addClient` returned.
    EXPECT_EQ(front[0].integerValue(), 20);
    EXPECT_FALSE(front[1].boolValue());
    // Shown order is now a1, b1, a2. Hiding a2 brings b1 to the front, hiding b1 brings back a1,
    // and hiding a1 leaves nobody.
    call(a, op::kWindowVisible, {2});
    EXPECT_EQ(hub->frontClient(), a);
    call(a, op::kWindowHidden, {2});
    EXPECT_EQ(hub->frontClient(), b);
    call(b, op::kWindowHidden, {1});
    EXPECT_EQ(hub->frontClient(), a);
    call(a, op::kWindowHidden, {1});
    EXPECT_EQ(hub->frontClient(), std::nullopt);
    EXPECT_TRUE((*call(a, op::kWindowFront, {}))[0].isNull());
}

TEST_F(Hub, WearerTouchesGoToTheFrontClientAndEverythingElseToAll)
{
    auto [a, aClient] = client(10);
    auto [b, bClient] = client(20);
    call(b, op::kWindowVisible, {1});
    struct Case {
        const char* action;
        bool chain;
        size_t toA, toB, reached;
    };
    // With the chain on, a button or switch step is pushed to neither client and still counts as 1
    // reached, even with no listener added. Other actions ignore the setting.
    const Case cases[] = {
        {"tap", false, 0, 1, 1},    {"touch", false, 0, 1, 1},   {"press", false, 0, 1, 1},
        {"crown", false, 1, 1, 2},  {"sensor", false, 1, 1, 2},  {"button", false, 1, 1, 2},
        {"button", true, 0, 0, 1},  {"switch", true, 0, 0, 1},   {"wearSide", true, 1, 1, 2},
    };
    for (const auto& c : cases) {
        hub->setButtonsThroughChain(c.chain);
        aClient->pushes.clear(), bClient->pushes.clear();
        // The first client sends every step and is not left out: a crown step comes back to it
        // too.
        auto reply = call(a, op::kWearerDeliver, {c.action, core::Dictionary{{"button", "side"}, {"event", "down"}}});
        ASSERT_TRUE(reply);
        EXPECT_EQ((*reply)[0].integerValue(), static_cast<int64_t>(c.reached)) << c.action;
        EXPECT_EQ(aClient->count(op::kWearerStep), c.toA) << c.action;
        EXPECT_EQ(bClient->count(op::kWearerStep), c.toB) << c.action;
    }
}

TEST_F(Hub, DisplayChangesSetTheNameStateAndArePosted)
{
    auto [a, aClient] = client(10);
    call(a, op::kNotifyRegister, {1, SystemHub::kBrightnessNotification});
    call(a, op::kNotifyRegister, {2, SystemHub::kWristNotification});
    call(a, op::kDisplaySet, {"brightness", 1.5});
    EXPECT_EQ(hub->displayState().get("brightness")->doubleValue(), 1.0) << "held to 0..1";
    // The state holds the bits of the double, not a rounded number, so a reader has to cast them
    // back.
    EXPECT_EQ(hub->state(SystemHub::kBrightnessNotification), std::bit_cast<uint64_t>(1.0));
    // The comparison is with the held value: 1.5 was stored as 1.0, so 1.0 is no change.
    call(a, op::kDisplaySet, {"brightness", 1.0});   // unchanged: not posted again
    call(a, op::kWearerDeliver, {"wrist", core::Dictionary{{"move", "lower"}}});
    EXPECT_FALSE(hub->displayState().get("wristRaised")->boolValue());
    EXPECT_EQ(hub->state(SystemHub::kWristNotification), 0u);
    // One delivery for brightness and one for the lowered wrist.
    ASSERT_EQ(aClient->count(op::kNotifyDeliver), 2u);
    call(a, op::kWearerDeliver, {"orientation", core::Dictionary{{"gravity", core::Array{1.0, 0.0, 0.0}}}});
    EXPECT_EQ(hub->displayState().get("orientation")->ifArray()->at(0)->doubleValue(), 1.0);
}

TEST_F(Hub, OperationsWithBadArgumentsAreRefusedAndChangeNothing)
{
    auto [a, aClient] = client(10);
    struct Case {
        const char* op;
        core::Array args;
    };
    // Each row breaks one rule, such as a string for an integer token, a 2000-character name, or 1
    // and 0 where booleans belong. "backlightOn" has a valid type but is refused as a key, since
    // the backlight follows the assertions.
    const Case cases[] = {
        {op::kNotifyRegister, {"1", "n"}},
        {op::kNotifyRegister, {1, ""}},
        {op::kNotifyRegister, {1}},
        {op::kNotifyPost, {std::string(2000, 'n')}},
        {op::kNotifySetState, {"n", 1.5}},
        {op::kDistributedPost, {"n", "", "not a dictionary"}},
        {op::kButtonsAdd, {1}},
        {op::kButtonsPress, {"side", 0}},
        {op::kDisplaySet, {"brightness", "bright"}},
        {op::kDisplaySet, {"backlightOn", true}},
        {op::kDisplaySet, {"orientation", core::Array{1.0, 2.0}}},
        {op::kDisplayAssert, {1, "r", 1, 0}},
        {op::kWearerDeliver, {"tap", 3}},
        {"no.such.operation", {}},
    };
    auto before = hub->displayState();
    for (const auto& c : cases) {
        bool answered = false;
        EXPECT_FALSE(hub->handle(a, c.op, c.args, [&](core::Array reply) {
            answered = true;
            EXPECT_TRUE(reply.empty());
        })) << c.op;
        EXPECT_TRUE(answered) << c.op << ": a refused request still gets its answer";
    }
    // Compares the whole dictionary, so a change applied before the refusal would show under
    // whichever key it touched.
    EXPECT_EQ(hub->displayState(), before);
    // A name without a state reads as 0, so this shows that the refused 1.5 stored nothing.
    EXPECT_EQ(hub->state("n"), 0u);
}
