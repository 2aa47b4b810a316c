// The service host against a hostile enrolled peer: test identifiers that are paths, and result files that
// reach outside the watch through links planted inside it.
#include <Core/Semaphore.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/Thread.h>
#include <Core/WatchFileSystem.h>
#include <TST/TSTSession.h>
#include <gtest/gtest.h>
#include <sim/servicehost/ServiceHost.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Enrols as the app and sends what it is given, as a peer that speaks the protocol but lies in it.
class HostilePeer {
public:
    HostilePeer() : m_link(ipc::Connection::create(TSTSession::kServiceName, ipc::PeerRequirement::sameUser())) {}
    ~HostilePeer() { m_link->invalidate(); }

    // True only if a reply came within 10 seconds and its first element is true. An error, an
    // empty reply or a false answer all count as not enrolled.
    bool enroll()
    {
        m_link->resume();
        auto answered = core::Semaphore::create();
        bool taken = false;
        m_link->call("enroll", core::Array{"FH7Q2LLPJ9"}, [&](std::optional<core::Array> reply, core::ErrorPtr) {
            taken = reply && !reply->empty() && (*reply)[0].boolValue();
            answered->signal();
        });
        // The wait comes first in the condition, so `taken` is read only once the callback has set
        // it.
        return answered->wait(core::Deadline::after(10)) && taken;
    }
    // The array's order is the protocol's: test id, status, duration, data, files. `testId` is a
    // plain Value so that a test can send strings, fractions or null. No reply is asked for, so
    // what became of a result shows only in the host's report.
    void sendResult(core::Value testId, core::Array files, core::Dictionary data = {})
    {
        m_link->call("sendTestResult", core::Array{testId, 0, 1.0, data, files});
    }

private:
    std::shared_ptr<ipc::Connection> m_link;
};

// A host playing `scenarioJson` on its own thread, its report beside the watch root; `finish` waits for the play.
class PlayingHost {
public:
    // A constructor cannot return a failure, so a bad scenario leaves `host` null and starts no
    // thread; each test asserts `host` before going on.
    PlayingHost(const core::TemporaryWatchRoot& root, const char* scenarioJson)
    {
        const fs::path scratch = fs::path(root.hostPath()) / "host-side";
        fs::create_directories(scratch);
        core::ErrorPtr error;
        auto scenario = Scenario::fromJson(scenarioJson, &error);
        EXPECT_TRUE(scenario) << (error ? error->description() : "");
        if (scenario)
            host = ServiceHost::create(*scenario, (scratch / "report.json").string(), &error);
        EXPECT_TRUE(host) << (error ? error->description() : "");
        if (!host)
            return;
        host->resume();
        // The thread uses `this`, so it has to be joined before the object goes; the destructor
        // sees to that even when an assertion leaves the test early.
        m_player = core::Thread::create("player", [this] { m_played = host->play(20); });
    }
    ~PlayingHost() { finish(); }
    // Whether the play ran as asked; the host is stopped afterwards.
    bool finish()
    {
        // Reached when no thread was started or on a second call, such as the destructor's after
        // an explicit `finish`; the stored answer is returned again.
        if (!m_player)
            return m_played;
        // Joining first lets the play run to its own end before the host is stopped, and makes
        // `m_played` ready to read.
        m_player->join();
        m_player.reset();
        host->stop();
        return m_played;
    }

    std::shared_ptr<ServiceHost> host;

private:
    std::shared_ptr<core::Thread> m_player;
    bool m_played = false;
};

}

TEST(ServiceHost, TestIdentifiersAreIntegersAndOnlyFilesTrulyInsideTheWatchAreCopied)
{
    core::TemporaryWatchRoot root;
    const fs::path scratch = fs::path(root.hostPath()) / "host-side";
    fs::create_directories(scratch);
    const std::string report = (scratch / "report.json").string();
    ASSERT_TRUE(core::WatchFileSystem::writeFileAtomically("/tmp/result.txt", "result\n"));
    const std::string tmp = root.hostPath() + "/tmp";
    // By its text a path under tmp/esc lies inside the root, but tmp/esc/passwd really opens
    // /etc/passwd.
    fs::create_directory_symlink("/etc", tmp + "/esc");
    // Opening a pipe for reading normally blocks until a writer comes, so a copy that simply
    // opened it would hang the play.
    ASSERT_EQ(::mkfifo((tmp + "/fifo").c_str(), 0644), 0);

    core::ErrorPtr error;
    auto scenario = Scenario::fromJson(R"({"name": "hostile", "steps": [
        {"do": "waitForResult", "testId": 7, "timeout": 20}]})", &error);
    ASSERT_TRUE(scenario) << error->description();
    auto host = ServiceHost::create(*scenario, report, &error);
    ASSERT_TRUE(host) << error->description();
    host->resume();
    bool played = false;
    auto player = core::Thread::create("player", [&] { played = host->play(20); });

    HostilePeer peer;
    ASSERT_TRUE(peer.enroll());
    // None of these is an integer, and each comes with a file that could be copied, so only the
    // identifier can be the ground for refusal. They go out before the result for 7, since that
    // one ends the scenario's wait.
    for (core::Value id : {core::Value("../../escaped"), core::Value("/tmp/absolute"), core::Value(7.5),
                           core::Value(true), core::Value::null()})
        peer.sendResult(id, core::Array{tmp + "/result.txt"});
    // The first and last paths name the same file, once as a host path and once as the watch sees
    // it. In esc/../etc/hostname the system follows the link before the "..", reaching
    // /etc/hostname, while tidying the text alone would give tmp/etc/hostname.
    peer.sendResult(7, core::Array{tmp + "/result.txt", tmp + "/esc/passwd", tmp + "/esc/../etc/hostname",
                                   "/tmp/esc/hostname", tmp + "/fifo", "/etc/passwd", "/tmp/result.txt"});
    player->join();
    EXPECT_TRUE(played);
    host->stop();

    auto record = host->report();
    // Kept in a variable because `results` and `result` are references into it.
    const core::Value resultsValue = record.get("results").value_or(core::Value());
    ASSERT_TRUE(resultsValue.ifArray());
    const core::Array& results = *resultsValue.ifArray();
    ASSERT_EQ(results.size(), 1u) << "only the result with an integer identifier is kept";
    const core::Dictionary& result = *results[0].ifDictionary();
    EXPECT_EQ(result.get("testId"), core::Value(7));
    std::vector<bool> copied;
    const core::Value files = result.get("files").value_or(core::Value(core::Array()));
    for (const auto& f : *files.ifArray())
        copied.push_back(f.ifDictionary()->get("copied")->ifString() != nullptr);
    // Entries keep the order sent, and a refused file still has an entry, whose "copied" is not a
    // string.
    EXPECT_EQ(copied, (std::vector<bool>{true, false, false, false, false, false, true}));

    // The copies lie in the host's own folder, named by the host; nothing landed beside or above it.
    std::vector<std::string> written;
    // The walk covers the whole root to catch strays, and by default does not descend through the
    // link into /etc. The "report" filter looks at the file name alone, so copies inside
    // report-files are still listed.
    for (const auto& entry : fs::recursive_directory_iterator(root.hostPath()))
        if (entry.is_regular_file() && entry.path().filename().string().find("report") == std::string::npos &&
            entry.path().filename() != "orrin.log")
            written.push_back(fs::relative(entry.path(), root.hostPath()).string());
    std::sort(written.begin(), written.end());
    // The numbers count copies, not positions: the seventh path sent became 7-2.
    EXPECT_EQ(written, (std::vector<std::string>{"host-side/report-files/7-1", "host-side/report-files/7-2",
                                                 "tmp/result.txt"}));
    std::ifstream copy(scratch / "report-files/7-1");
    std::string line;
    std::getline(copy, line);
    EXPECT_EQ(line, "result");
}

TEST(ServiceHost, AResultOverOneFrameArrivesWhole)
{
    core::TemporaryWatchRoot root;
    PlayingHost playing(root, R"({"name": "long-log", "steps": [
        {"do": "waitForResult", "testId": 2386, "timeout": 20}]})");
    ASSERT_TRUE(playing.host);
    // A long log's result: 40 MB, over the link's 16 MiB frames.
    const std::string records(40'000'000, 'p');
    // A 16 MiB frame holds 16,777,216 bytes, so 40,000,000 bytes need at least three.
    HostilePeer peer;
    ASSERT_TRUE(peer.enroll());
    peer.sendResult(2386, {}, core::Dictionary{{"records", records}});
    EXPECT_TRUE(playing.finish());

    const core::Value results = playing.host->report().get("results").value_or(core::Value());
    ASSERT_TRUE(results.ifArray());
    ASSERT_EQ(results.ifArray()->size(), 1u);
    const core::Value data = (*results.ifArray())[0].ifDictionary()->get("data").value_or(core::Value());
    ASSERT_TRUE(data.ifDictionary());
    const core::Value* kept = data.ifDictionary()->find("records");
    ASSERT_TRUE(kept && kept->ifString());
    EXPECT_EQ(kept->ifString()->size(), records.size());
    // Compared inside EXPECT_TRUE so that a mismatch does not print two 40 MB strings.
    EXPECT_TRUE(*kept->ifString() == records);
}

TEST(ServiceHost, AQueryTheAppLeavesUnansweredIsKeptInTheReport)
{
    core::TemporaryWatchRoot root;
    PlayingHost playing(root, R"({"name": "stalled", "steps": [
        {"do": "queryAvailableTests", "timeout": 0.3}, {"do": "end"}]})");
    ASSERT_TRUE(playing.host);
    HostilePeer silent;   // enrols, then answers nothing
    ASSERT_TRUE(silent.enroll());
    // The unanswered query alone makes the play count as failed, although the peer enrolled
    // properly.
    EXPECT_FALSE(playing.finish());
    // "seconds" is the step's own time-out, not the default of 30, and there is no "testId"
    // because the wait was for a query.
    EXPECT_EQ(playing.host->report().get("unanswered"),
              core::Value(core::Dictionary{{"operation", "queryAvailableTests"}, {"seconds", 0.3}}));
}
