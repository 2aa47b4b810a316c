/*
 * Runs real /bin/sh scripts under a ProcessSupervisor and checks what becomes of them: their
 * output and exit codes, the order and force of stopping, and the clean-up of processes they leave
 * behind. Each test works in a scratch folder of its own. Scripts that must have reached a certain
 * point before the test goes on create a file there, and the test waits for that file instead of
 * for a fixed time.
 */
#include <sim/orrin/ProcessSupervisor.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using orrin::ChildProcess;
using orrin::ProcessSupervisor;

namespace {

class SupervisorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array, since mkdtemp writes the final name over the X's.
        char name[] = "/tmp/orrin-supervisor-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        m_scratch = name;
    }
    void TearDown() override { fs::remove_all(m_scratch); }

    ChildProcess::Launch shell(const std::string& name, const std::string& script)
    {
        // The mark carries the child's own name, so a test can see in the log that the environment
        // arrived.
        return {name, "/bin/sh", {"-c", script}, {{"ORRIN_TEST_MARK", name}}, (m_scratch / (name + ".log")).string()};
    }
    std::string log(const std::string& name)
    {
        std::ifstream in(m_scratch / (name + ".log"));
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Waits (generously) until the file exists: the child has got that far.
    bool awaitFile(const fs::path& path, ProcessSupervisor& supervisor)
    {
        // Gives up after 500 rounds of 0.02 s, about 10 seconds; the look after the loop decides,
        // so a file that came during the final pause still counts.
        for (int i = 0; i < 500 && !fs::exists(path); ++i)
            supervisor.pause(0.02);
        return fs::exists(path);
    }

    fs::path m_scratch;
};

}

TEST_F(SupervisorTest, ChildrenGetTheirEnvironmentAndTheirOutputGoesToTheLog)
{
    ProcessSupervisor supervisor;
    std::string error;
    auto* child = supervisor.start(shell("echo", "echo out $ORRIN_TEST_MARK; echo err >&2; exit 3"), &error);
    ASSERT_TRUE(child) << error;
    auto exit = child->wait();
    EXPECT_TRUE(exit.exited);
    EXPECT_EQ(exit.code, 3);
    EXPECT_EQ(exit.description(), "exited with code 3");
    EXPECT_EQ(log("echo"), "out echo\nerr\n");
}

TEST_F(SupervisorTest, StopsNewestFirstAndKillsWhatIgnoresTheRequest)
{
    ProcessSupervisor supervisor;
    std::string error;
    fs::path order = m_scratch / "order";
    // The .up file is touched after the trap is set, so once it exists a SIGTERM runs the trap
    // instead of ending the shell outright.
    auto* polite = supervisor.start(shell("polite", "trap 'echo polite >> " + order.string() + "; exit 0' TERM; "
                                                   "touch " + (m_scratch / "polite.up").string() + "; while :; do sleep 0.05; done"),
                                    &error);
    ASSERT_TRUE(polite) << error;
    // Its trap writes a line but does not exit, so the loop goes on until the SIGKILL after 0.5 s.
    auto* stubborn = supervisor.start(shell("stubborn", "trap 'echo stubborn >> " + order.string() + "' TERM; "
                                                       "touch " + (m_scratch / "stubborn.up").string() + "; while :; do sleep 0.05; done"),
                                      &error);
    ASSERT_TRUE(stubborn) << error;
    auto* finished = supervisor.start(shell("finished", "exit 0"), &error);
    ASSERT_TRUE(finished) << error;
    // Makes sure it has ended before stopAll, which must then report it as not running.
    finished->wait();
    ASSERT_TRUE(awaitFile(m_scratch / "polite.up", supervisor));
    ASSERT_TRUE(awaitFile(m_scratch / "stubborn.up", supervisor));

    auto stopped = supervisor.stopAll(0.5);
    ASSERT_EQ(stopped.size(), 3u);
    EXPECT_EQ(stopped[0].name, "polite");
    EXPECT_TRUE(stopped[0].wasRunning);
    EXPECT_FALSE(stopped[0].killed);
    EXPECT_TRUE(stopped[0].exit.succeeded());
    EXPECT_TRUE(stopped[1].wasRunning);
    EXPECT_TRUE(stopped[1].killed);
    EXPECT_EQ(stopped[1].exit.signal, SIGKILL);
    EXPECT_FALSE(stopped[2].wasRunning);

    std::ifstream in(order);
    std::string first, second;
    in >> first >> second;
    // stubborn was started later and is stopped to its end before polite gets its SIGTERM, so its
    // line comes first.
    EXPECT_EQ(first, "stubborn");
    EXPECT_EQ(second, "polite");
    // A second stop has nothing left to do.
    EXPECT_EQ(supervisor.stopAll(0.5).size(), 3u);
}

TEST_F(SupervisorTest, WhatAChildStartedGoesWithIt)
{
    ProcessSupervisor supervisor;
    std::string error;
    // The script writes the pid under a temporary name and renames it, so this file never exists
    // half written. The grandchild ignores SIGTERM; only the SIGKILL to the group ends it.
    fs::path pidFile = m_scratch / "grandchild.pid";
    // The child starts a background process that would outlive it, then waits.
    auto* child = supervisor.start(shell("parent", "(trap '' TERM; while :; do sleep 0.05; done) & echo $! > " +
                                                   pidFile.string() + ".tmp; mv " + pidFile.string() + ".tmp " +
                                                   pidFile.string() + "; wait"),
                                   &error);
    ASSERT_TRUE(child) << error;
    ASSERT_TRUE(awaitFile(pidFile, supervisor));
    pid_t grandchild = 0;
    std::ifstream(pidFile) >> grandchild;
    ASSERT_GT(grandchild, 0);

    supervisor.stopAll(0.5);
    // Reaped by us as their subreaper: the pid is gone, not a zombie.
    EXPECT_NE(::kill(grandchild, 0), 0);
    // At least one, as a sleep the grandchild was running may be left over and reaped too.
    EXPECT_GE(supervisor.strayProcessesReaped(), 1);
}

TEST_F(SupervisorTest, AProgramThatIsNotThereIsAClearError)
{
    ProcessSupervisor supervisor;
    std::string error;
    EXPECT_FALSE(supervisor.start({"servicehost", "/nonexistent/servicehost", {}, {}, ""}, &error));
    EXPECT_EQ(error, "servicehost: no program at /nonexistent/servicehost");
    EXPECT_TRUE(supervisor.children().empty());
}

TEST_F(SupervisorTest, AStoppedChildIsToldAndStillStops)
{
    ProcessSupervisor supervisor;
    std::string error;
    auto* child = supervisor.start(shell("held", "trap 'exit 0' TERM; touch " + (m_scratch / "held.up").string() +
                                                 "; while :; do sleep 0.05; done"),
                                   &error);
    ASSERT_TRUE(child) << error;
    ASSERT_TRUE(awaitFile(m_scratch / "held.up", supervisor));
    EXPECT_FALSE(child->isStopped());
    ASSERT_TRUE(child->signalGroup(SIGSTOP));
    bool stopped = false;
    // SIGSTOP may take effect a moment after it is sent, hence up to 500 looks 0.01 s apart.
    for (int i = 0; i < 500 && !stopped; ++i) {
        stopped = child->isStopped();
        if (!stopped)
            supervisor.pause(0.01);
    }
    EXPECT_TRUE(stopped);
    // Stopping it lets it go on to act on the request (a stopped process would sit out the grace and be killed).
    auto ended = supervisor.stopAll(5);
    ASSERT_EQ(ended.size(), 1u);
    // The 5 s of grace far exceed the script's 0.05 s naps, so a kill would point to a child that
    // never went on.
    EXPECT_FALSE(ended[0].killed);
    EXPECT_TRUE(ended[0].exit.succeeded());
    EXPECT_FALSE(child->isStopped());
}
