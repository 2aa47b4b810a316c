/*
 * Runs the migration service inside the test process and talks to it through real client
 * connections, so requests, reports and cut-offs take the same path as for an outside program.
 * Replies and reports arrive through callbacks, and semaphores turn them into steps the test can
 * wait for, with a deadline on each wait. One test checks the hide and show answers against the
 * reports a subscriber gets. The other lets a short migration run out while a client sends a
 * message the service must refuse.
 */
#include <Connection/Connection.h>
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <gtest/gtest.h>
#include <sim/movarad/MigrationService.h>

namespace {
// A client connection of the test process (the service's requirement: the same user).
std::shared_ptr<ipc::Connection> connect()
{
    auto c = ipc::Connection::create(MVMessage::kServiceName, ipc::PeerRequirement::sameUser());
    c->resume();
    return c;
}

// Turns the callback-style call into a blocking one. An empty result means no answer came, while
// false means the service answered with a refusal.
std::optional<bool> changeVisibility(ipc::Connection& c, bool show)
{
    auto done = core::Semaphore::create();
    std::optional<bool> answer;
    c.call(MVMessage::kChangeVisibility, {core::Value(show)}, [&](std::optional<core::Array> reply, core::ErrorPtr) {
        // The signal below is sent with or without a reply, so a failed call ends the wait at once
        // instead of using up the five seconds.
        if (reply)
            answer = MVMessage::decodeVisibilityReply(*reply, nullptr);
        done->signal();
    });
    done->wait(core::Deadline::after(5));
    return answer;
}
}

TEST(MigrationService, AnswersHideAndShowAndReportsToSubscribers)
{
    core::TemporaryWatchRoot root;
    for (bool hideSucceeds : {true, false}) {
        core::ErrorPtr error;
        // The exact report counts below hold only while the percent stays at 20, so the migration
        // is set far longer than a round should take.
        auto service = MigrationService::create({.seconds = 600, .hideSucceeds = hideSucceeds, .startPercent = 20}, &error);
        ASSERT_TRUE(service) << (error ? error->localizedDescription() : "");
        service->resume();
        auto client = connect();
        std::mutex mutex;
        std::vector<MVMessage> reports;
        auto reported = core::Semaphore::create();
        // The handler is in place before the subscribe call, because the first report follows from
        // subscribing.
        client->setExportedHandler([&](const std::string& op, const core::Array& args, ipc::Connection::Reply) {
            if (auto m = MVMessage::decode(op, args, nullptr)) {
                std::lock_guard lock(mutex);
                reports.push_back(*m);
                reported->signal();
            }
        });
        client->call(MVMessage::kSubscribe, {});
        // Waiting here fixes the order: the first report describes the untouched state before any
        // request to hide can change it.
        ASSERT_TRUE(reported->wait(core::Deadline::after(5)));
        // An empty answer equals neither true nor false, so a lost reply fails in both rounds.
        EXPECT_EQ(changeVisibility(*client, false), hideSucceeds);
        EXPECT_EQ(service->progress().visible, !hideSucceeds);
        EXPECT_EQ(changeVisibility(*client, true), true);
        EXPECT_TRUE(service->progress().visible);
        if (hideSucceeds) {   // hidden, then shown: two more reports
            ASSERT_TRUE(reported->wait(core::Deadline::after(5)));
            ASSERT_TRUE(reported->wait(core::Deadline::after(5)));
        }
        std::lock_guard lock(mutex);
        ASSERT_FALSE(reports.empty());
        EXPECT_EQ(reports[0].percent, 20);
        // Subscribing gives one report. With hiding allowed, hide and show add two, making 3; with
        // hiding refused nothing changes, and showing what is already visible adds none, leaving
        // 1.
        EXPECT_EQ(reports.size(), hideSucceeds ? 3u : 1u);
        auto requests = service->requests();
        // A refused request is recorded too, so both rounds end with two.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].answered, hideSucceeds);
        client->invalidate();
        service->stop();
    }
}

TEST(MigrationService, EndsAfterItsTimeAndCutsOffMalformedClients)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    auto service = MigrationService::create({.seconds = 1.5}, &error);
    ASSERT_TRUE(service);
    auto ended = core::Semaphore::create();
    // Set before resume(), which starts the clock that leads to this callback.
    service->setOnEnded([&] { ended->signal(); });
    service->resume();

    auto bad = connect();
    auto gone = core::Semaphore::create();
    // Installed before the bad message goes out, so the cut-off cannot come before there is a
    // handler to see it.
    bad->setInvalidationHandler([&](core::ErrorPtr) { gone->signal(); });
    bad->call("progress", {core::Value(50), core::Value(true), core::Value(false)});
    EXPECT_TRUE(gone->wait(core::Deadline::after(5)));

    // Reaching the end after the cut-off also shows that one bad client does not stop the
    // migration.
    ASSERT_TRUE(ended->wait(core::Deadline::after(10)));
    auto last = service->progress();
    EXPECT_TRUE(last.ended);
    EXPECT_EQ(last.percent, 100);
    service->stop();
}
