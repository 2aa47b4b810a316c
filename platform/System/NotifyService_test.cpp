/*
 * Exercises the notification service through an in-process channel under virtual time. Posts land
 * in the fixture's vector by way of the main dispatch queue, so a test registers, posts, advances
 * the clock and only then looks at what arrived. The observer test counts in its own variables
 * instead, and the last test runs without the fixture, against a service name that no server
 * answers.
 */
#include <System/NotifyService.h>

#include <Core/DispatchQueue.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <System/LocalChannel.h>
#include <System/RemoteChannel.h>
#include <System/SystemNotificationCenter.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using namespace sys;

namespace {

// Members are built in declaration order and destroyed in reverse, so the virtual time exists
// before the channel and service are made and outlasts both.
struct Fixture : ::testing::Test {
    core::VirtualTime time;
    std::shared_ptr<LocalChannel> channel = LocalChannel::create();
    std::shared_ptr<NotifyService> notify = NotifyService::create(channel);
    std::vector<NotifyPost> got;

    // The handler captures the fixture and appends to one shared vector, so the order in `got` is
    // the order of delivery across all names. A failed registration is reported by EXPECT, which
    // does not stop the test, and the token is returned regardless.
    int registerFor(const std::string& name)
    {
        int token = 0;
        EXPECT_EQ(notify->registerDispatch(name, &token, core::DispatchQueue::main(),
                                           [this](const NotifyPost& p) { got.push_back(p); }),
                  NotifyService::kStatusOK);
        return token;
    }
};

}

TEST_F(Fixture, APostReachesEveryRegistrationOfItsNameOnceWithThePostersCredentials)
{
    int a1 = registerFor("com.tamber.Transito.terminate");
    int a2 = registerFor("com.tamber.Transito.terminate");
    // A registration of another name shows that delivery is filtered: three registrations exist,
    // yet only two posts may arrive.
    registerFor("com.tamber.other");
    ASSERT_EQ(notify->post("com.tamber.Transito.terminate"), NotifyService::kStatusOK);
    EXPECT_TRUE(got.empty()) << "delivery is asynchronous, on the registrant's queue";
    // Advancing by zero runs what is already queued without moving the time on.
    time.advance(0);
    // ASSERT rather than EXPECT, since the indexing below would read past the end of a shorter
    // vector.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].token, a1);
    EXPECT_EQ(got[1].token, a2);
    for (const auto& p : got) {
        EXPECT_EQ(p.name, "com.tamber.Transito.terminate");
        EXPECT_EQ(p.pid, ::getpid());
        EXPECT_EQ(p.uid, ::getuid());
    }
}

TEST_F(Fixture, ACancelledRegistrationGetsNothingEvenWhenItsDeliveryWasQueued)
{
    int token = registerFor("com.tamber.lobbor.ringerstate");
    notify->post("com.tamber.lobbor.ringerstate");
    // The delivery is already queued at this point, so the cancellation has to take effect when
    // the delivery runs, not just when the name is posted.
    EXPECT_EQ(notify->cancel(token), NotifyService::kStatusOK);
    time.advance(0);
    EXPECT_TRUE(got.empty());
    EXPECT_FALSE(notify->isValidToken(token));
    EXPECT_EQ(notify->cancel(token), NotifyService::kStatusInvalidToken);
}

TEST_F(Fixture, EachNameKeepsItsOwnStateWhichTheDeliveryCarries)
{
    // Starts at a value that is not the expected one, so a call that reports success without
    // writing the state is caught.
    uint64_t state = 99;
    EXPECT_EQ(notify->getState("com.tamber.lobbor.ringerstate", &state), NotifyService::kStatusOK);
    EXPECT_EQ(state, 0u) << "a name's state is 0 until set";
    // As a signed 64-bit number this is -2. The hub carries states as signed integers, so the
    // value shows that the round trip keeps the top bit.
    notify->setState("com.tamber.lobbor.ringerstate", 0xFFFFFFFFFFFFFFFEull);
    notify->setState("com.tamber.other", 7);
    notify->getState("com.tamber.lobbor.ringerstate", &state);
    EXPECT_EQ(state, 0xFFFFFFFFFFFFFFFEull) << "all 64 bits";
    notify->getState("com.tamber.other", &state);
    EXPECT_EQ(state, 7u);
    // Registered after the state was set: the delivery carries the state found at the time of the
    // post.
    registerFor("com.tamber.other");
    notify->post("com.tamber.other");
    time.advance(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].state, 7u);
}

TEST_F(Fixture, BadNamesTokensAndRequestsAreRefused)
{
    int token = 0;
    auto handler = [](const NotifyPost&) {};
    // One byte over the limit, the shortest name that is too long.
    std::string tooLong(NotifyService::kMaxNameBytes + 1, 'n');
    EXPECT_EQ(notify->registerDispatch("", &token, core::DispatchQueue::main(), handler), NotifyService::kStatusInvalidName);
    EXPECT_EQ(notify->registerDispatch(tooLong, &token, core::DispatchQueue::main(), handler),
              NotifyService::kStatusInvalidName);
    EXPECT_EQ(notify->registerDispatch("n", &token, nullptr, handler), NotifyService::kStatusInvalidRequest);
    EXPECT_EQ(notify->registerDispatch("n", &token, core::DispatchQueue::main(), {}), NotifyService::kStatusInvalidRequest);
    EXPECT_EQ(notify->registerDispatch("n", nullptr, core::DispatchQueue::main(), handler), NotifyService::kStatusInvalidRequest);
    EXPECT_EQ(notify->post(""), NotifyService::kStatusInvalidName);
    EXPECT_EQ(notify->setState(tooLong, 1), NotifyService::kStatusInvalidName);
    EXPECT_EQ(notify->getState("n", nullptr), NotifyService::kStatusInvalidRequest);
    EXPECT_EQ(notify->cancel(12345), NotifyService::kStatusInvalidToken);
}

TEST_F(Fixture, AnObserverOfTheCenterIsRemovedExplicitlyOrWhenItsTokenIsDropped)
{
    SystemNotificationCenter center(notify);
    int kept = 0, dropped = 0;
    auto observer = center.addObserver("com.tamber.Quickdeck.kSilentModeChanged", core::DispatchQueue::main(),
                                       [&](const NotifyPost&) { ++kept; });
    ASSERT_TRUE(observer);
    // The returned token is not stored, so it is destroyed at the end of this statement, before
    // anything is posted.
    center.addObserver("com.tamber.Quickdeck.kSilentModeChanged", core::DispatchQueue::main(),
                       [&](const NotifyPost&) { ++dropped; });
    center.post("com.tamber.Quickdeck.kSilentModeChanged");
    time.advance(0);
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0) << "the second observer's token was dropped at once";
    center.removeObserver(observer);
    EXPECT_TRUE(observer->isRemoved());
    center.post("com.tamber.Quickdeck.kSilentModeChanged");
    time.advance(0);
    // Still 1 after the second post, because the removed observer is no longer called even though
    // its token is still held here.
    EXPECT_EQ(kept, 1);
}

// Connecting still yields a channel object when nobody listens. The failure shows in its
// connection state and error, and the service turns it into a failed status for each call made
// here.
TEST(NotifyServiceWithoutServer, EveryCallFailsAtOnceWhenTheServerCannotBeReached)
{
    core::TemporaryWatchRoot root;
    auto channel = RemoteChannel::connect("com.tamber.nobody-listens");
    EXPECT_TRUE(channel->isRemote());
    EXPECT_FALSE(channel->isConnected());
    ASSERT_TRUE(channel->lastError());
    auto notify = NotifyService::create(channel);
    int token = 0;
    uint64_t state = 0;
    EXPECT_EQ(notify->registerDispatch("n", &token, core::DispatchQueue::main(), [](const NotifyPost&) {}),
              NotifyService::kStatusFailed);
    EXPECT_EQ(notify->post("n"), NotifyService::kStatusFailed);
    EXPECT_EQ(notify->setState("n", 1), NotifyService::kStatusFailed);
    EXPECT_EQ(notify->getState("n", &state), NotifyService::kStatusFailed);
}
