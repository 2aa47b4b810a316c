/*
 * Exercises the power-usage history service from profile text to query answer. The tests build
 * their Joulary through load() and then query it directly, except the first, which goes through
 * JYQueryRegistered and so must install the object with setShared beforehand. The tests that write
 * files create a TemporaryWatchRoot before the first query, and the delay test likewise creates
 * its VirtualTime first. Where threads are used they capture locals by reference, so they are
 * joined before the test ends.
 */
#include <Core/DeviceProfile.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Core/WatchFileSystem.h>
#include <Services/Joulary.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <thread>

using namespace services;

namespace {

// With an error pointer the caller takes over the check of the load error; without one, a load
// error fails the test here. A test that expects a malformed section must therefore pass the
// pointer.
std::shared_ptr<Joulary> load(const std::string& json, core::ErrorPtr* error = nullptr)
{
    core::ErrorPtr parseError;
    auto profile = core::DeviceProfile::fromJson(json, "devices.json", &parseError);
    EXPECT_NE(profile, nullptr);
    core::ErrorPtr loadError;
    auto joulary = Joulary::fromProfile(*profile, &loadError);
    if (error)
        *error = loadError;
    else
        EXPECT_EQ(loadError, nullptr) << loadError->localizedDescription();
    return joulary;
}

// Covers the three states a query name can have: an answer (capacity), an explicit null (RBATT)
// and no entry at all (temperature). An archive's contents are given either as hex, for bytes that
// are not text, or as a plain string.
const char* kHistory = R"({"joulary": {
  "queries": {"BatteryQueryForCapacity": {"fullChargeCapacityMax": 292, "fullChargeCapacityMin": 281},
              "BatteryQueryForRBATT": null},
  "currentLog": "current history",
  "archives": [{"path": "a.JYSQL.gz", "contents": {"hex": "1f8b"}}, {"path": "deep/b.JYSQL.gz", "contents": "b"}]}})";

}

TEST(Joulary, NamedQueriesAnswerOnServiceThirtyTwoOnly)
{
    auto joulary = load(kHistory);
    Joulary::setShared(joulary);
    auto capacity = JYQueryRegistered(kJoularyServiceNumber, "BatteryQueryForCapacity", std::nullopt);
    ASSERT_TRUE(capacity.has_value());
    EXPECT_EQ(capacity->get("fullChargeCapacityMax")->integerValue(), 292);
    // The name has an answer in the profile, so only the service number can be the cause of the
    // refusal.
    EXPECT_FALSE(JYQueryRegistered(31, "BatteryQueryForCapacity", std::nullopt).has_value());
    EXPECT_FALSE(JYQueryRegistered(32, "BatteryQueryForRBATT", std::nullopt).has_value()) << "null: no answer";
    EXPECT_FALSE(JYQueryRegistered(32, "BatteryQueryForTemperature", std::nullopt).has_value());
    EXPECT_EQ(joulary->queryCount("BatteryQueryForCapacity"), 1) << "another service number never reaches it";
    // Empties the shared slot so that this history does not leak into later tests in the same
    // process.
    Joulary::setShared(nullptr);
}

TEST(Joulary, SafeLogFileWritesTheCurrentHistoryWhereAsked)
{
    core::TemporaryWatchRoot root;
    auto joulary = load(kHistory);
    auto out = joulary->query(32, "SafeLogFile", core::Dictionary{{"path", "/tmp/work/ID_1.JYSQL"}});
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(out->get("path")->stringValue(), "/tmp/work/ID_1.JYSQL");
    EXPECT_EQ(core::WatchFileSystem::readFile("/tmp/work/ID_1.JYSQL"), "current history");

    // Keeps two outcomes apart: no answer at all, and an answer that lacks a path. The hasPath
    // column is only looked at when an answer came.
    struct Case {
        std::optional<core::Dictionary> input;
        bool answered;
        bool hasPath;
    };
    // A missing input, a missing path or a path that is not text gives no answer. The last row has
    // a well-formed input whose copy cannot be written, which gives an empty dictionary instead.
    const Case cases[] = {
        {std::nullopt, false, false},
        {core::Dictionary{}, false, false},
        {core::Dictionary{{"path", 7}}, false, false},
        {core::Dictionary{{"path", "/tmp/../../escape.JYSQL"}}, true, false},   // refused by the watch root
    };
    for (const auto& c : cases) {
        auto answer = joulary->query(32, "SafeLogFile", c.input);
        EXPECT_EQ(answer.has_value(), c.answered) << (c.input ? c.input->description() : "none");
        if (answer) {
            EXPECT_EQ(answer->contains("path"), c.hasPath);
        }
    }

    auto noLog = load(R"({"joulary": {}})");
    auto empty = noLog->query(32, "SafeLogFile", core::Dictionary{{"path", "/tmp/work/ID_2.JYSQL"}});
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->contains("path")) << "no current history: an answer without a path";
    EXPECT_FALSE(core::WatchFileSystem::exists("/tmp/work/ID_2.JYSQL"));
}

TEST(Joulary, ArchivesArePlacedInTheRequestedFolder)
{
    core::TemporaryWatchRoot root;
    auto joulary = load(kHistory);
    auto out = joulary->query(32, "Archives", core::Dictionary{{"folder", "/tmp/work/archives/"}});
    ASSERT_TRUE(out.has_value());
    // The folder comes back exactly as asked for, trailing slash included.
    EXPECT_EQ(out->get("folder")->stringValue(), "/tmp/work/archives/");
    EXPECT_EQ(core::WatchFileSystem::readFile("/tmp/work/archives/a.JYSQL.gz"), std::string("\x1f\x8b"));
    // The archive's relative path has a folder of its own, which has to appear below the requested
    // one.
    EXPECT_EQ(core::WatchFileSystem::readFile("/tmp/work/archives/deep/b.JYSQL.gz"), "b");

    joulary->setArchivesAnswerWrongFolder(true);
    auto wrong = joulary->query(32, "Archives", core::Dictionary{{"folder", "/tmp/work/other/"}});
    ASSERT_TRUE(wrong.has_value());
    EXPECT_NE(wrong->get("folder")->stringValue(), "/tmp/work/other/");

    // An explicit null leaves the query unanswered.
    auto none = load(R"({"joulary": {"archives": null}})");
    EXPECT_FALSE(none->query(32, "Archives", core::Dictionary{{"folder", "/tmp/work/x/"}}).has_value());
}

TEST(Joulary, QueriesRunAtTheSameTime)
{
    // Each query is held in the hook until all three have arrived. If the service ran them one
    // after another, the first would wait out the 20 seconds alone and the highest count would
    // stay at 1 instead of 3.
    auto joulary = load(kHistory);
    std::mutex m;
    std::condition_variable cv;
    int arrived = 0;
    joulary->setQueryHook([&](const std::string&) {
        std::unique_lock lock(m);
        ++arrived;
        // Wakes the earlier arrivals to check the count again; their wait gave up the lock, which
        // is what lets the next query in.
        cv.notify_all();
        // Each query waits here until all three are inside (a real safety limit keeps a fault from hanging).
        cv.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == 3; });
    });
    std::vector<std::thread> threads;
    std::atomic<int> answered{0};
    // The name is captured by value because the loop variable changes while the threads run.
    for (const char* name : {"BatteryQueryForCapacity", "BatteryQueryForTemperature", "BatteryQueryForRBATT"})
        threads.emplace_back([&, name] {
            if (joulary->query(32, name, std::nullopt))
                ++answered;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(joulary->mostQueriesInFlight(), 3);
    EXPECT_EQ(joulary->queriesInFlight(), 0);
    EXPECT_EQ(answered.load(), 1) << "only the capacity query has an answer";
}

TEST(Joulary, TheDelayRunsOnTheInstalledClock)
{
    // Must be installed before the worker starts, so that the 30 seconds are counted on this clock
    // and not in real time.
    core::VirtualTime time;
    auto joulary = load(R"({"joulary": {"delay": 30, "queries": {"Q": {"a": 1}}}})");
    std::atomic<bool> done{false};
    std::thread worker([&] {
        joulary->query(32, "Q", std::nullopt);
        done = true;
    });
    // The limit uses the real steady clock, since the virtual one stands still until advance() is
    // called.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (joulary->queriesInFlight() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    // The query is in flight but no virtual time has passed, so it must still be waiting;
    // advancing by exactly its delay of 30 releases it.
    EXPECT_FALSE(done.load());
    time.advance(30);
    worker.join();
    EXPECT_TRUE(done.load());
}

TEST(Joulary, MalformedSectionsGiveThePlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Messages are matched as substrings. The first row also pins the file name that load() passes
    // in, and the archive rows pin the element's index. Both ".." and absolute archive paths are
    // refused, as archives belong below the requested folder.
    const Case cases[] = {
        {R"({"joulary": {"delay": -1}})", "devices.json: joulary.delay: expected a delay from 0 to 3600 seconds"},
        {R"({"joulary": {"queries": {"BatteryQueryForCapacity": 5}}})",
         "joulary.queries.BatteryQueryForCapacity: expected an object or null, found integer"},
        {R"({"joulary": {"queries": {"SafeLogFile": {}}}})", "joulary.queries.SafeLogFile: answered from"},
        {R"({"joulary": {"archives": [{"path": "../x.JYSQL.gz", "contents": ""}]}})",
         "joulary.archives[0].path: expected a relative path"},
        {R"({"joulary": {"archives": [{"path": "/abs.JYSQL.gz", "contents": ""}]}})",
         "joulary.archives[0].path: expected a relative path"},
        {R"({"joulary": {"currentLog": 5}})", "joulary.currentLog: expected a string"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto joulary = load(c.json, &error);
        // Has to stop the test on failure, because the next check dereferences the error.
        ASSERT_NE(error, nullptr) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.message), std::string::npos)
            << c.json << "\n gave " << error->localizedDescription();
    }
}
