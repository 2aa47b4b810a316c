/*
 * Tests the message decoder and the local migration client. The first test runs a table of
 * operations and arguments through decode and sends what was accepted through a second round. The
 * second loads a client from a JSON profile, makes it the shared one and moves virtual time
 * forward to run the queued answers, so it needs no service and no real waiting.
 */
#include <Core/DeviceProfile.h>
#include <Core/VirtualClock.h>
#include <Services/MVMessage.h>
#include <Services/MVMigrationClient.h>
#include <gtest/gtest.h>

TEST(MVMessage, DecodesOnlyWellFormedMessages)
{
    struct Case {
        const char* operation;
        core::Array arguments;
        bool ok;
    };
    // The refused rows each break one rule: wrong type, wrong count, percent just outside 0..100,
    // a fraction, or an unknown name. The integer 1 is not taken for a boolean.
    const Case cases[] = {
        {"changeGraphicalProgressVisibility", {core::Value(true)}, true},
        {"changeGraphicalProgressVisibility", {core::Value(1)}, false},
        {"changeGraphicalProgressVisibility", {}, false},
        {"changeGraphicalProgressVisibility", {core::Value(true), core::Value(false)}, false},
        {"subscribe", {}, true},
        {"subscribe", {core::Value(1)}, false},
        {"progress", {core::Value(40), core::Value(true), core::Value(false)}, true},
        {"progress", {core::Value(101), core::Value(true), core::Value(false)}, false},
        {"progress", {core::Value(-1), core::Value(true), core::Value(false)}, false},
        {"progress", {core::Value(40.5), core::Value(true), core::Value(false)}, false},
        {"progress", {core::Value(40), core::Value("yes"), core::Value(false)}, false},
        {"erase", {}, false},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto m = MVMessage::decode(c.operation, c.arguments, &error);
        EXPECT_EQ(m.has_value(), c.ok) << c.operation << " " << core::Value(c.arguments).description();
        EXPECT_EQ(error == nullptr, c.ok);
        if (m) {   // what is encoded decodes to the same
            auto again = MVMessage::decode(m->operation(), m->arguments(), nullptr);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->arguments(), m->arguments());
        }
    }
    EXPECT_EQ(MVMessage::decodeVisibilityReply({core::Value(false)}, nullptr), false);
    // A reply of false is a valid refusal, whereas the number 0 is no reply at all; the two must
    // stay distinguishable.
    EXPECT_EQ(MVMessage::decodeVisibilityReply({core::Value(0)}, nullptr), std::nullopt);
}

TEST(MVMigrationClient, LocalStandInHidesOrRefusesAndReportsState)
{
    core::VirtualTime time;
    auto profile = core::DeviceProfile::fromJson(R"({"migration": {"percent": 35, "hideSucceeds": false}})", "d.json", nullptr);
    core::ErrorPtr error;
    auto client = MVMigrationClient::fromProfile(*profile, &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_FALSE(client->isRemote());
    // Only percent comes from the profile; visible and ended keep their defaults.
    EXPECT_EQ(client->state(), (MVMigrationState{35, true, false}));
    MVMigrationClient::setShared(client);

    std::vector<bool> answers;
    std::vector<MVMigrationState> states;
    client->setStateHandler([&](const MVMigrationState& s) { states.push_back(s); });
    MVChangeGraphicalProgressVisibility(false, [&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    // The answer waits on the main queue, which runs as virtual time advances.
    time.advance(0.01);
    EXPECT_EQ(answers, (std::vector<bool>{false}));
    EXPECT_TRUE(client->state().visible);

    client->setHideSucceeds(true);
    MVChangeGraphicalProgressVisibility(false, [&](bool ok) { answers.push_back(ok); });
    MVChangeGraphicalProgressVisibility(true);   // without a completion
    time.advance(0.01);
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // The refused first hide is recorded as well, so there are three requests but only two state
    // changes: hidden by the second request, shown again by the third.
    EXPECT_EQ(client->requests(), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(states.size(), 2u);
    EXPECT_FALSE(states[0].visible);
    EXPECT_TRUE(states[1].visible);
    // The handler refers to this test's local vectors, so its client must not stay shared for
    // later tests.
    MVMigrationClient::setShared(nullptr);

    core::ErrorPtr bad;
    // 140 is above the limit of 100, so loading must report an error.
    MVMigrationClient::fromProfile(*core::DeviceProfile::fromJson(R"({"migration": {"percent": 140}})", "d.json", nullptr), &bad);
    EXPECT_NE(bad, nullptr);
}
