/*
 * Exercises the logger from the call to its outputs, with a temporary watch root and a virtual
 * clock so that whole lines, timestamps included, can be compared exactly. The fixture resets the
 * process name and the debug switch before each test. The tests then log through handles and read
 * the result back from the log file, from captured stderr or from a LogCapture.
 */
#include <Core/Log.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Core/WatchFileSystem.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <unistd.h>

using namespace core;

namespace {

class Logging : public ::testing::Test {
protected:
    // Both settings belong to the whole process and outlive a single test, so each test starts by
    // putting them into a known state.
    void SetUp() override
    {
        Log::setProcessName("Checkwell");
        ::unsetenv("ORRIN_LOG_DEBUG");
    }
    // A missing file reads as empty text, so an expectation fails with a plain mismatch instead of
    // a bad optional access.
    std::string logFile() { return WatchFileSystem::readFile("/var/log/orrin.log").value_or(""); }
    std::string pid() { return std::to_string(::getpid()); }

    // The test framework builds a new fixture for each test, so neither the root nor the clock
    // carries over from the one before.
    TemporaryWatchRoot root;
    VirtualTime time{Date::fromTimeIntervalSince1970(1797849351.25)};   // 2026-12-21T10:35:51.250Z
};

}

TEST_F(Logging, OneLinePerMessageInTheLogFile)
{
    Log app(1);
    app.info("Starting test %@ with %d inputs", std::string("Diagnostic-3983"), 3);
    // Moves the clock by one second: the first line keeps 51.250 and the next two both carry
    // 52.250.
    time.advance(1);
    Log(3, "com.tamber.Testery").error("[ERROR] %s", "no sensor");
    Log::defaultLog().log("plain");
    std::string prefix = " Checkwell[" + pid() + "] ";
    EXPECT_EQ(logFile(), "2026-12-21T10:35:51.250Z" + prefix + "Info com.tamber.Diagnostics:1: Starting test "
                         "Diagnostic-3983 with 3 inputs\n"
                         "2026-12-21T10:35:52.250Z" + prefix + "Error com.tamber.Testery:3: [ERROR] no sensor\n"
                         "2026-12-21T10:35:52.250Z" + prefix + "Default default: plain\n");
}

TEST_F(Logging, CaptureSeesCategoryLevelAndText)
{
    LogCapture outer;
    Log(6).debug("component %@", Value("Battery"));
    {
        LogCapture inner;
        // The positional form uses one argument twice, so a single "again" has to fill both
        // places.
        Log(7).log("%1$@ then %1$@", std::string("again"));
        // The inner capture began after the "component" message and must hold only the one since
        // then, while the outer one gets both. The assertion stops the test before the index below
        // could go out of range.
        ASSERT_EQ(inner.entries().size(), 1u);
        EXPECT_EQ(inner.entries()[0].text, "again then again");
    }
    Log(5).writeText(LogLevel::Error, "100% literal %@");
    auto entries = outer.entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].category, 6);
    EXPECT_EQ(entries[0].level, LogLevel::Debug);
    EXPECT_EQ(entries[0].text, "component Battery");
    EXPECT_EQ(entries[1].category, 7);
    EXPECT_EQ(entries[1].level, LogLevel::Default);
    EXPECT_EQ(entries[2].text, "100% literal %@");   // text is never read as a format
    EXPECT_TRUE(outer.contains("literal"));
    EXPECT_FALSE(outer.contains("absent"));
    outer.clear();
    EXPECT_TRUE(outer.entries().empty());
}

TEST_F(Logging, DebugReachesStderrOnlyWhenAsked)
{
    testing::internal::CaptureStderr();
    Log(3).debug("hidden %d", 1);
    Log(3).info("shown %d", 2);
    ::setenv("ORRIN_LOG_DEBUG", "1", 1);
    // Logged through the same call as the hidden line, with only the environment changed in
    // between, which shows that the switch is read for each message.
    Log(3).debug("now shown %d", 3);
    ::unsetenv("ORRIN_LOG_DEBUG");
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("hidden"), std::string::npos);
    EXPECT_NE(err.find("Info com.tamber.Diagnostics:3: shown 2\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Debug com.tamber.Diagnostics:3: now shown 3\n"), std::string::npos) << err;
    // The file keeps every level.
    EXPECT_NE(logFile().find("hidden 1"), std::string::npos);
}

TEST_F(Logging, AnUnwritableLogFileDoesNotFailTheCaller)
{
    // A plain file at "/var/log" keeps the folder from being created, so opening the log beneath
    // it fails. The test means nothing without this obstacle, hence the assertion.
    ASSERT_TRUE(WatchFileSystem::writeFileAtomically("/var/log", "a file where the folder should be"));
    LogCapture capture;
    testing::internal::CaptureStderr();
    Log(1).error("still %@", std::string("logged"));
    std::string err = testing::internal::GetCapturedStderr();
    // The capture and stderr are served before the file is tried, so both must have the message
    // although the file cannot be opened.
    EXPECT_TRUE(capture.contains("still logged"));
    EXPECT_NE(err.find("still logged"), std::string::npos);
}

TEST_F(Logging, LinesFromManyThreadsStayWhole)
{
    LogCapture capture;
    std::vector<std::thread> threads;
    // Four threads with 50 messages each give the 200 entries and lines expected below. They log
    // at debug level with the switch off, which keeps them off stderr.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Log(t).debug("thread %d line %d", t, i);
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(capture.entries().size(), 200u);
    size_t lines = 0;
    std::string text = logFile();
    // Steps from newline to newline and looks for the message marker in each piece. Lines mixed
    // into one another would leave a piece without the marker or change the count; text after the
    // last newline is not counted.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1, ++lines)
        EXPECT_NE(text.substr(at, end - at).find(": thread "), std::string::npos) << text.substr(at, end - at);
    EXPECT_EQ(lines, 200u);
}
