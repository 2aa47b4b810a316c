/*
 * Puts together report.json from what the session gathered and writes it out. The caller fills the
 * public fields first; build() then turns them into one dictionary and write() stores that as
 * text. testScreenshots() joins two of the fields, matching the host's tests with the picture
 * names by their prefix. listScreenshots() supplies those names, and its sorting is what keeps
 * each test's pictures in order.
 */
#include <sim/orrin/SessionReport.h>

#include <Core/Json.h>
#include <Core/WatchFileSystem.h>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace orrin {

namespace {

core::Array strings(const std::vector<std::string>& list)
{
    core::MutableArray out;
    for (const auto& s : list)
        out.append(s);
    return out.build();
}

// Gives "exitCode" or "signal", never both, so a reader can tell the two kinds of end by the key.
core::Value exitValue(const ProcessExit& exit)
{
    if (exit.exited)
        return core::Dictionary{{"exitCode", exit.code}, {"description", exit.description()}};
    return core::Dictionary{{"signal", exit.signal}, {"description", exit.description()}};
}

}

core::Dictionary SessionReport::build() const
{
    core::MutableArray processList;
    for (const auto& p : processes)
        processList.append(core::Dictionary{{"name", p.name},
                                            {"exit", exitValue(p.exit)},
                                            {"stoppedByOrrin", p.wasRunning},
                                            {"killed", p.killed}});
    // The keys are the same in every report: a missing host report or daemon state is written as
    // null and not left out.
    return core::Dictionary{
        {"session", core::Dictionary{{"device", session.device},
                                     {"scenario", session.scenario},
                                     {"root", session.root},
                                     {"out", session.out},
                                     {"outcome", session.outcome},
                                     {"problems", strings(session.problems)}}},
        {"serviceHost", host ? core::Value(host->raw()) : core::Value::null()},
        {"daemon", daemon ? core::Value(daemon->record()) : core::Value::null()},
        {"processes", processList.build()},
        {"screenshots", strings(screenshots)},
        {"testScreenshots", testScreenshots()},
    };
}

core::Array SessionReport::testScreenshots() const
{
    // Each test's own process pictures its screens as "Diagnostic-<id>-<NNNN>.png", numbered on across its runs.
    core::MutableArray out;
    if (!host)
        return out.build();
    // A test started more than once gets one entry, at the place of its first start, because its
    // pictures cannot be told apart by run.
    std::vector<int64_t> seen;
    for (const auto& test : host->tests()) {
        if (std::find(seen.begin(), seen.end(), test.testId) != seen.end())
            continue;
        seen.push_back(test.testId);
        // The closing dash keeps identifiers apart: "Diagnostic-12-" does not match
        // "Diagnostic-123-0001.png".
        const std::string prefix = "Diagnostic-" + std::to_string(test.testId) + "-";
        std::vector<std::string> own;
        for (const auto& name : screenshots)
            if (name.rfind(prefix, 0) == 0)
                own.push_back(name);
        if (!own.empty())
            out.append(core::Dictionary{{"testId", test.testId}, {"screenshots", strings(own)}});
    }
    return out.build();
}

bool SessionReport::write(const std::string& hostPath, std::string* error) const
{
    core::ErrorPtr e;
    std::string text = core::Json::write(build(), {.pretty = true}) + "\n";
    if (core::WatchFileSystem::writeHostFileAtomically(hostPath, text, 0644, &e))
        return true;
    // Callers may pass no error pointer. When the write failed without giving a reason, the
    // message says "refused".
    if (error)
        *error = "cannot write " + hostPath + ": " + (e ? e->description() : "refused");
    return false;
}

std::vector<std::string> SessionReport::listScreenshots(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms throw nothing: a missing folder gives an empty list, and a failure
    // midway ends the loop with the names found so far.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".png")
            names.push_back(it->path().filename().string());
    // Directory order is unspecified, so the names are sorted before testScreenshots() relies on
    // them.
    std::sort(names.begin(), names.end());
    return names;
}

}
