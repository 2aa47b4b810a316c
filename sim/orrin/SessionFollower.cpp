/*
 * Turns the daemon's state and the host's growing report into progress and one message per new
 * result. poll() reads both from where the processes leave them and passes them to follow(), which
 * keeps the last good copy of each and works the update out from those. m_resultsShown remembers
 * across calls how many results were announced, so a result is not told twice.
 */
#include <sim/orrin/SessionFollower.h>

#include <sim/orrin/TestCatalogue.h>
#include <cstdio>

namespace orrin {

SessionFollower::SessionFollower(std::string hostReportPath, std::map<std::string, int> suiteSizes)
    : m_reportPath(std::move(hostReportPath)), m_suiteSizes(std::move(suiteSizes))
{
}

std::string SessionFollower::resultLine(const HostReport::Test& test)
{
    std::string text = "Diagnostic-" + std::to_string(test.testId) + " " + TestCatalogue::title(test.testId) + ": ";
    // A missing status ends the line here, so a duration is not shown without one.
    if (!test.status)
        return text + "no result";
    text += std::to_string(*test.status) + " " + TestCatalogue::statusMeaning(test.testId, *test.status);
    if (test.duration) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, ", %.2f s", *test.duration);
        text += seconds;
    }
    return text;
}

SessionFollower::Update SessionFollower::poll()
{
    std::optional<HostReport> report = HostReport::read(m_reportPath, nullptr);
    // A report that is absent or could not be read leaves the previous one in force, so the
    // progress does not fall back.
    return follow(DaemonState::readLast(), report ? std::move(report) : m_report);
}

SessionFollower::Update SessionFollower::follow(std::optional<DaemonState> state, std::optional<HostReport> report)
{
    if (state)
        m_state = std::move(state);
    if (report)
        m_report = std::move(report);
    Update update;
    SessionProgress& p = update.progress;
    if (m_state) {
        p.phase = m_state->phaseName();
        p.suite = m_state->suiteName();
    }
    if (m_report) {
        const auto& tests = m_report->tests();
        // The results in the order they came are the tests in start order that have one.
        std::vector<const HostReport::Test*> done;
        for (const auto& t : tests)
            if (t.status)
                done.push_back(&t);
        // Starts after the results already told: with two shown and three done, only the third
        // gives a message.
        for (size_t i = m_resultsShown; i < done.size(); ++i)
            update.messages.push_back(resultLine(*done[i]));
        // Does not go down when a report holds fewer results than before; otherwise old results
        // would be announced again.
        m_resultsShown = std::max(m_resultsShown, done.size());
        if (!done.empty()) {
            p.lastTest = done.back()->testId;
            p.lastStatus = done.back()->status;
        }
        if (!tests.empty()) {
            const HostReport::Test& latest = tests.back();
            std::string suite = p.suite.empty() ? latest.suite : p.suite;
            int index = 0;
            // Counts the started tests of the latest test's suite, the latest included. With two
            // tests of A and three of B started, the index is 3.
            for (const auto& t : tests)
                index += t.suite == latest.suite;
            p.testIndex = index;
            if (auto it = m_suiteSizes.find(suite); it != m_suiteSizes.end())
                p.testCount = it->second;
            // Set only while the latest test has no result yet; between tests it stays unset.
            if (!latest.status)
                p.currentTest = latest.testId;
        }
    }
    return update;
}

}
