// Transito as the system runs it: with the system server and the migration service, as real processes.
#include <Core/TemporaryWatchRoot.h>
#include <gtest/gtest.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/wait.h>
#include <tests/watchd/ClientProcess.h>

namespace {

constexpr const char* kService = "com.tamber.watchd.transito";

struct TransitoProcess : ::testing::Test {
    core::TemporaryWatchRoot root;
    std::unique_ptr<ClientProcess> server;
    std::vector<std::string> environment{std::string("ORRIN_WATCHD=") + kService};

    void SetUp() override
    {
        server = std::make_unique<ClientProcess>(ClientProcess::buildProgram("watchd"),
                                                 std::vector<std::string>{"--service", kService});
        ASSERT_EQ(server->readLine(10000), "ready");
    }
    std::unique_ptr<ClientProcess> start(const char* program, std::vector<std::string> arguments = {})
    {
        return std::make_unique<ClientProcess>(ClientProcess::buildProgram(program), std::move(arguments), environment);
    }
    // The exit status once the process has ended by itself within `seconds`, else absent.
    static std::optional<int> exitWithin(ClientProcess& process, double seconds)
    {
        // The child's output closes when it ends.
        while (process.readLine(static_cast<int>(seconds * 1000)))
            ;
        int status = 0;
        for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
            pid_t done = ::waitpid(process.pid(), &status, WNOHANG);
            if (done == process.pid())
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 10);
        }
        return std::nullopt;
    }
};

}

TEST_F(TransitoProcess, EndsWithStatusZeroWhenTheMigrationEndsAndIgnoresOtherPosters)
{
    auto migration = start("movarad", {"--seconds", "3"});
    ASSERT_EQ(migration->readLine(10000), "ready");
    auto transito = start("Transito");
    auto poster = start("migration_poster");
    ASSERT_EQ(poster->readLine(), "ready");
    // Give Transito its time to come up and register; then another process posts the terminate name.
    ::poll(nullptr, 0, 700);
    EXPECT_EQ(poster->ask("post com.tamber.Transito.terminate", "posted"), "posted 0");
    int status = 0;
    ::poll(nullptr, 0, 500);
    EXPECT_EQ(::waitpid(transito->pid(), &status, WNOHANG), 0) << "still covering the screen";
    // The migration service ends the migration after its three seconds.
    EXPECT_EQ(exitWithin(*transito, 8), 0);
    std::ifstream log(root.hostPath() + "/var/log/orrin.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("com.tamber.Transito.terminate not from the migration service, ignored"), std::string::npos)
        << "the other poster was heard and refused";
}
