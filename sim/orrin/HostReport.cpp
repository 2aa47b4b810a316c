/*
 * Turns the service host's JSON record of a session into started tests with their results, and
 * puts what went missing into words. `read` loads the file and `fromJson` parses it; the
 * constructor then does the pairing once, so the getters only hand out what it stored.
 * `missingResults` works from those pairs, while `unanswered` goes back to the raw record. Wrongly
 * typed entries are skipped or read as absent and do not make the report fail.
 */
#include <sim/orrin/HostReport.h>

#include <Core/Format.h>
#include <Core/Json.h>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace orrin {

namespace {

// JSON null, a real number and a missing key all give nullopt, so an "endCode" of null means no
// error code.
std::optional<int64_t> integer(const core::Dictionary& d, const char* key)
{
    const core::Value* v = d.find(key);
    return v && v->ifInteger() ? std::optional<int64_t>(*v->ifInteger()) : std::nullopt;
}

// Takes integers too, since a duration of 1 may be written without a fraction.
std::optional<double> number(const core::Dictionary& d, const char* key)
{
    const core::Value* v = d.find(key);
    if (!v || !(v->isInteger() || v->isReal()))
        return std::nullopt;
    return v->doubleValue();
}

}

std::optional<HostReport> HostReport::read(const std::string& hostPath, std::string* error)
{
    std::ifstream in(hostPath, std::ios_base::binary);
    if (!in) {
        if (error)
            *error = "cannot read " + hostPath;
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return fromJson(text.str(), error);
}

std::optional<HostReport> HostReport::fromJson(const std::string& text, std::string* error)
{
    core::ErrorPtr e;
    core::Value value = core::Json::parse(text, &e, {.maxBytes = kMaxBytes, .maxDepth = 64});
    // Text that parses but is no object, such as [1], is refused as well; the parser then has no
    // error to describe, hence the second message.
    if (e || !value.ifDictionary()) {
        if (error)
            *error = e ? e->description() : "not a JSON object";
        return std::nullopt;
    }
    return HostReport(*value.ifDictionary());
}

HostReport::HostReport(core::Dictionary raw) : m_raw(std::move(raw))
{
    // Results in the order they came.
    std::vector<Test> results;
    if (const core::Value* list = m_raw.find("results"); list && list->ifArray()) {
        for (const auto& entry : *list->ifArray()) {
            const core::Dictionary* d = entry.ifDictionary();
            if (!d)
                continue;
            Test test;
            test.testId = integer(*d, "testId").value_or(0);
            test.status = integer(*d, "statusCode");
            test.duration = number(*d, "duration");
            if (const core::Value* s = d->find("suite"); s && s->ifString())
                test.suite = *s->ifString();
            results.push_back(std::move(test));
        }
    }
    // The tests the host started, in order; each takes the first unused result of its identifier.
    const core::Value* started = m_raw.find("started");
    // Without a "started" list the results themselves serve as the tests and none is unexpected.
    // An empty list is different: then each result is unexpected.
    if (!started || !started->ifArray()) {
        m_tests = results;
    } else {
        std::vector<bool> used(results.size(), false);
        for (const auto& entry : *started->ifArray()) {
            Test test;
            // A started entry may be an object or a bare identifier. Any other kind still counts
            // as a started test, with identifier 0.
            if (const core::Dictionary* d = entry.ifDictionary()) {
                test.testId = integer(*d, "testId").value_or(0);
                if (const core::Value* s = d->find("suite"); s && s->ifString())
                    test.suite = *s->ifString();
            } else if (entry.ifInteger()) {
                test.testId = *entry.ifInteger();
            }
            // Each result is used once, so repeated tests pair up in order. With 1, 1, 2 started
            // and results for 1 (status 0) and 1 (status -101), the first start gets 0, the second
            // -101, and test 2 keeps no status. The suite stays the one named at the start.
            for (size_t i = 0; i < results.size(); ++i) {
                if (!used[i] && results[i].testId == test.testId) {
                    used[i] = true;
                    test.status = results[i].status;
                    test.duration = results[i].duration;
                    break;
                }
            }
            m_tests.push_back(std::move(test));
        }
        // What no started test took is either a result for a test never started or one too many
        // for a test that was.
        for (size_t i = 0; i < results.size(); ++i)
            if (!used[i])
                m_unexpected.push_back(results[i]);
    }
    m_endError = integer(m_raw, "endCode");
    if (const core::Value* by = m_raw.find("endedBy"); by && by->ifString())
        m_endedBy = *by->ifString();
    // Completion depends on who ended the session, not on the code: a null "endedBy" leaves the
    // name empty, and the session counts as still running.
    m_completed = !m_endedBy.empty();
    if (const core::Value* enrolled = m_raw.find("enrolled"); enrolled && enrolled->ifBoolean())
        m_enrolled = *enrolled->ifBoolean();
}

std::vector<std::string> HostReport::missingResults() const
{
    // One reason serves all the lines, as it depends only on how the session ended. The host's
    // case with an error code must be tested before the plain one, which would otherwise hide the
    // code.
    std::string why;
    if (droppedByHost())
        why = "the service host dropped the connection before the app sent it";
    else if (m_endedBy == "app")
        why = "the app ended the session before sending it";
    else if (m_endedBy == "host" && m_endError)
        why = "the session ended with host error " + std::to_string(*m_endError) + " before the app sent it";
    else if (m_endedBy == "host")
        why = "the app never sent it before the host ended the session";
    else
        why = "the session stopped before the app sent it";
    std::vector<std::string> lines;
    for (const auto& t : m_tests)
        if (!t.status)
            lines.push_back("Diagnostic-" + std::to_string(t.testId) +
                            (t.suite.empty() ? "" : " (suite \"" + t.suite + "\")") + " has no result: " + why);
    return lines;
}

std::optional<std::string> HostReport::unanswered() const
{
    const core::Value* what = m_raw.find("unanswered");
    const core::Dictionary* d = what ? what->ifDictionary() : nullptr;
    if (!d)
        return std::nullopt;
    const core::Value* op = d->find("operation");
    const core::Value* seconds = d->find("seconds");
    const core::Value* testId = d->find("testId");
    if (!op || !op->ifString())
        return std::nullopt;
    std::string within;
    // A missing or non-finite time is left out of the sentence. %g prints 30 as "30" and 2.5 as
    // "2.5".
    if (seconds && (seconds->isInteger() || seconds->isReal()) && std::isfinite(seconds->doubleValue()))
        within = " within " + core::format("%g", seconds->doubleValue()) + " s";
    // Without a usable testId a missing result falls through to the general sentence, which names
    // the operation.
    if (*op->ifString() == "sendTestResult" && testId && testId->ifInteger())
        return "sent no result for Diagnostic-" + std::to_string(*testId->ifInteger()) + within;
    return "did not answer the host's " + *op->ifString() + within;
}

}
