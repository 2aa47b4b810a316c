// The shell process with its glance bundle, driven by a wearer script, on a watch whose system server runs in
// its own process: what the glance set is seen by another process of the watch.
#include <ClientProcess.h>
#include <Core/Json.h>
#include <Core/TemporaryWatchRoot.h>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace {
// watchd gets this name through --service and both clients get it through ORRIN_WATCHD. The two
// must agree, or the shell and the reader would not reach this server.
constexpr const char* kService = "com.tamber.watchd.glancetest";

std::string source(const std::string& path)
{
    const char* dir = std::getenv("ORRIN_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/" + path;
}

// A file that cannot be opened leaves the text empty, and text that yields no dictionary gives an
// empty one. Either way the ASSERT on "before" and "after" stops the test.
core::Dictionary readRecord(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    core::ErrorPtr error;
    core::Value value = core::Json::parse(text.str(), &error);
    return value.ifDictionary() ? *value.ifDictionary() : core::Dictionary{};
}
}

TEST(GlanceShell, SilentModeSetInTheGlanceIsTheRingerStateOfTheWatch)
{
    core::TemporaryWatchRoot root;
    ClientProcess server(ClientProcess::buildProgram("watchd"), {"--service", kService});
    // The server has to be up before a client is started against it.
    ASSERT_EQ(server.readLine(10000), "ready");
    const std::string watchd = std::string("ORRIN_WATCHD=") + kService;
    const std::string record = root.hostPath() + "/glance.json";

    ClientProcess shell(ClientProcess::buildProgram("shellhost"),
                        {"--wearer", source("sim/wearers/glance-silent.json"), "--record", record},
                        {watchd, "ORRIN_DEVICE=" + source("sim/devices/watch-regular.json")});
    // The shell ends by itself once the script has been played (its output closes).
    while (shell.readLine(60000)) {
    }
    // The result is a wait status, so a shell ended by the signal instead of by its own exit fails
    // WIFEXITED.
    int status = shell.kill(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    ClientProcess reader(ClientProcess::buildProgram("watch_client"), {}, {watchd});
    ASSERT_EQ(reader.readLine(), "ready");
    // The shell has ended by now, so this third process can only see the state if the server holds
    // it.
    EXPECT_EQ(reader.ask("getstate com.tamber.lobbor.ringerstate", "state"), "state 0 0") << "0: silent";

    auto report = readRecord(record);
    auto* before = report.find("before") ? report.find("before")->ifDictionary() : nullptr;
    auto* after = report.find("after") ? report.find("after")->ifDictionary() : nullptr;
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->find("ringerState")->doubleValue(), 1);
    EXPECT_EQ(after->find("ringerState")->doubleValue(), 0);
    auto* posts = report.find("systemWidePosts")->ifArray();
    ASSERT_TRUE(posts);
    // Exactly one post is allowed: a repeated notification for the same switch fails here too.
    ASSERT_EQ(posts->size(), 1u);
    const auto& post = *(*posts)[0].ifDictionary();
    EXPECT_EQ(post.find("name")->stringValue(), "com.tamber.lobbor.ringerstate");
    EXPECT_EQ(post.find("state")->doubleValue(), 0);
    EXPECT_GT(post.find("pid")->doubleValue(), 0);
}
