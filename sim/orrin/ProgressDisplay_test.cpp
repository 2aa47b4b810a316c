/*
 * Compares the exact text of progress lines and the exact bytes a display writes, control
 * sequences included. Displays write into an in-memory stream, and the terminal flag and the width
 * are passed in, so no real terminal is needed. A small helper builds the running states that the
 * tests share.
 */
#include <sim/orrin/ProgressDisplay.h>

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using orrin::ProgressDisplay;
using orrin::SessionProgress;

namespace {

// Collects what a display writes.
class Capture {
public:
    // open_memstream allocates the buffer itself and stores its address and size in the two
    // members when the stream is flushed or closed.
    Capture() { m_file = open_memstream(&m_buffer, &m_size); }
    ~Capture()
    {
        // The stream goes first because closing it can still write to the buffer, which the caller
        // then has to free.
        std::fclose(m_file);
        std::free(m_buffer);
    }
    std::FILE* file() { return m_file; }
    std::string text()
    {
        // Without the flush, the buffer pointer and size may not yet cover what was written.
        std::fflush(m_file);
        return std::string(m_buffer, m_size);
    }

private:
    char* m_buffer = nullptr;
    size_t m_size = 0;
    std::FILE* m_file;
};

SessionProgress running(int k, std::optional<int64_t> last = {}, std::optional<int64_t> status = {})
{
    SessionProgress p;
    p.phase = "Active";
    p.suite = "Logs";
    p.testIndex = k;
    p.testCount = 3;
    p.currentTest = 3734;
    p.lastTest = last;
    p.lastStatus = status;
    return p;
}

}

TEST(ProgressDisplay, LineNamesPhaseSuiteTestAndLastStatus)
{
    struct Case {
        SessionProgress progress;
        std::string line;
    };
    SessionProgress enrolling;
    enrolling.phase = "Enrolling";
    SessionProgress unknownCount = running(2);
    // A count of 0 drops "of 3", and having no current test drops the Diagnostic part, which
    // leaves "test 2".
    unknownCount.testCount = 0;
    unknownCount.currentTest.reset();
    const Case cases[] = {
        {SessionProgress{}, "starting"},
        {enrolling, "Enrolling"},
        {running(1), "Active | suite Logs | test 1 of 3: Diagnostic-3734"},
        {running(2, 3738, -101), "Active | suite Logs | test 2 of 3: Diagnostic-3734 | last Diagnostic-3738: -101 no backup at all"},
        {unknownCount, "Active | suite Logs | test 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.progress.line(), c.line);
}

TEST(ProgressDisplay, PlainOutputPrintsEachChangeOnce)
{
    Capture out;
    ProgressDisplay display(out.file(), false);
    display.update(running(1));
    // This state equals the previous one, so it adds no line to the expected output.
    display.update(running(1));
    display.message("Diagnostic-3734 crashed");
    display.update(running(2));
    display.finish();
    EXPECT_EQ(out.text(), "Active | suite Logs | test 1 of 3: Diagnostic-3734\n"
                          "Diagnostic-3734 crashed\n"
                          "Active | suite Logs | test 2 of 3: Diagnostic-3734\n");
}

TEST(ProgressDisplay, TerminalRewritesOneLineAndKeepsMessagesAbove)
{
    Capture out;
    // Width 40 keeps 36 characters, up to the "D" of Diagnostic, and adds three dots.
    ProgressDisplay display(out.file(), true, 40);
    display.update(running(1));
    display.message("note");
    display.finish();
    std::string text = out.text();
    // Drawn, cleared for the message, drawn again, then ended with a newline; cut to the width.
    EXPECT_EQ(text, "\r\033[KActive | suite Logs | test 1 of 3: D...\r\033[Knote\n"
                    "\r\033[KActive | suite Logs | test 1 of 3: D...\n");
}
