/*
 * Turns the state of a session into one line of text and writes it to a stream, redrawn in place
 * on a terminal or as plain lines elsewhere. An update that equals the previous one is dropped;
 * otherwise its text is kept as the live line, which a later message needs in order to redraw it
 * underneath.
 */
#include <sim/orrin/ProgressDisplay.h>

#include <sim/orrin/TestCatalogue.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace orrin {

std::string SessionProgress::line() const
{
    std::string text = phase.empty() ? "starting" : phase;
    if (!suite.empty())
        text += " | suite " + suite;
    if (testIndex > 0) {
        text += " | test " + std::to_string(testIndex);
        if (testCount > 0)
            text += " of " + std::to_string(testCount);
        if (currentTest)
            text += ": Diagnostic-" + std::to_string(*currentTest);
    }
    if (lastTest && lastStatus)
        text += " | last Diagnostic-" + std::to_string(*lastTest) + ": " + std::to_string(*lastStatus) + " " +
                TestCatalogue::statusMeaning(*lastTest, *lastStatus);
    return text;
}

// A width of 0, the default argument, becomes 80 columns.
ProgressDisplay::ProgressDisplay(std::FILE* out, bool terminal, size_t width)
    : m_out(out), m_terminal(terminal), m_width(width ? width : 80)
{
}

bool ProgressDisplay::isTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) == 1;
}

size_t ProgressDisplay::terminalWidth(std::FILE* stream)
{
    struct winsize size {};
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    return 80;
}

void ProgressDisplay::draw()
{
    std::string text = m_liveLine;
    // The cut leaves the text one column short of the width, so that it does not wrap: the redraw
    // clears only the cursor's row. With width 40, 36 characters and three dots make 39. The size
    // is counted in bytes.
    if (text.size() >= m_width)
        text = text.substr(0, m_width > 4 ? m_width - 4 : 0) + "...";
    std::fprintf(m_out, "\r\033[K%s", text.c_str());
    std::fflush(m_out);
}

void ProgressDisplay::update(const SessionProgress& progress)
{
    if (m_last && *m_last == progress)
        return;
    m_last = progress;
    m_liveLine = progress.line();
    if (m_terminal) {
        draw();
    } else {
        std::fprintf(m_out, "%s\n", m_liveLine.c_str());
        std::fflush(m_out);
    }
}

void ProgressDisplay::message(const std::string& text)
{
    // The message takes over the live line's row, and its newline moves the redrawn live line
    // below it.
    if (m_terminal && !m_liveLine.empty()) {
        std::fprintf(m_out, "\r\033[K%s\n", text.c_str());
        draw();
    } else {
        std::fprintf(m_out, "%s\n", text.c_str());
        std::fflush(m_out);
    }
}

void ProgressDisplay::finish()
{
    if (m_terminal && !m_liveLine.empty())
        std::fprintf(m_out, "\n");
    std::fflush(m_out);
    m_liveLine.clear();
}

}
