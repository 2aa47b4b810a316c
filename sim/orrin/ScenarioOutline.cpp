/*
 * Answers questions about a scenario before it runs, by walking its steps in the order they are
 * played. Each question has two entry points, one that loads a file and one that takes JSON text,
 * and both hand the loaded scenario to one shared helper. The reason for a failed load is dropped:
 * the helpers then answer an empty map or no value.
 */
#include <sim/orrin/ScenarioOutline.h>

#include <sim/servicehost/Scenario.h>
#include <algorithm>

namespace orrin {

namespace {

// Counts the tests each suite starts, walking the steps the service host will play (the short form with
// "suites" is expanded by the host's own reader, so both forms count alike).
std::map<std::string, int> count(const std::optional<Scenario>& scenario)
{
    std::map<std::string, int> sizes;
    if (!scenario)
        return sizes;
    // The suite open at this step. A test started while none is open counts for no suite.
    std::optional<std::string> suite;
    for (const auto& step : scenario->steps) {
        if (step.action == "startSuite") {
            suite = *step.arguments.find("name")->ifString();
            // Lists a suite that starts no test with 0, and leaves the count alone when the same
            // name starts again, so the two runs add up.
            sizes.try_emplace(*suite, 0);
        } else if (step.action == "completeSuite" || step.action == "cancelSuite") {
            suite.reset();
        } else if (step.action == "startTest" && suite) {
            ++sizes[*suite];
        }
    }
    return sizes;
}

std::optional<core::Dictionary> inputsOf(const std::optional<Scenario>& scenario, int64_t testId)
{
    if (!scenario)
        return std::nullopt;
    for (const auto& step : scenario->steps) {
        if (step.action != "startTest" || step.arguments.get("testId") != core::Value(testId))
            continue;
        const core::Value* inputs = step.arguments.find("parameters");
        if (inputs && inputs->ifDictionary())
            return *inputs->ifDictionary();
        // Started without a dictionary of inputs: an empty one, which callers can tell from
        // nullopt for a test that is not started.
        return core::Dictionary();
    }
    return std::nullopt;
}

ScenarioOutline::Wearers wearersOf(const std::optional<Scenario>& scenario)
{
    ScenarioOutline::Wearers starts;
    if (!scenario)
        return starts;
    for (const auto& step : scenario->steps) {
        const core::Value* id = step.arguments.find("testId");
        if (step.action != "startTest" || !id || !id->isInteger())
            continue;
        const core::Value* wearer = step.arguments.find("wearer");
        // The empty string holds the place of a start without a wearer, so entry n stays the n-th
        // start of that test.
        starts[id->integerValue()].push_back(wearer && wearer->isString() ? *wearer->ifString() : std::string());
    }
    // Has to wait for the end of the walk, as a later start may still bring a wearer: {"",
    // "a.json"} stays whole, {"", ""} goes.
    std::erase_if(starts, [](const auto& entry) {
        return std::all_of(entry.second.begin(), entry.second.end(), [](const std::string& w) { return w.empty(); });
    });
    return starts;
}
}

ScenarioOutline::Wearers ScenarioOutline::testWearers(const std::string& scenarioPath)
{
    return wearersOf(Scenario::fromFile(scenarioPath, nullptr));
}

ScenarioOutline::Wearers ScenarioOutline::testWearersFromJson(const std::string& text)
{
    return wearersOf(Scenario::fromJson(text, nullptr));
}

std::optional<core::Dictionary> ScenarioOutline::testInputs(const std::string& scenarioPath, int64_t testId)
{
    return inputsOf(Scenario::fromFile(scenarioPath, nullptr), testId);
}

std::optional<core::Dictionary> ScenarioOutline::testInputsFromJson(const std::string& text, int64_t testId)
{
    return inputsOf(Scenario::fromJson(text, nullptr), testId);
}

std::map<std::string, int> ScenarioOutline::suiteSizes(const std::string& scenarioPath)
{
    return count(Scenario::fromFile(scenarioPath, nullptr));
}

std::map<std::string, int> ScenarioOutline::suiteSizesFromJson(const std::string& text)
{
    return count(Scenario::fromJson(text, nullptr));
}

}
