// sim/orrin/ScenarioOutline.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// What the command needs to know of a scenario before it runs, as the service host reads it: how many tests
// each suite starts, for the "test k of n" of the progress line. A scenario the host would refuse gives no
// sizes (the line then shows "test k").
class ScenarioOutline {
public:
    static std::map<std::string, int> suiteSizes(const std::string& scenarioPath);
    static std::map<std::string, int> suiteSizesFromJson(const std::string& text);

    // The inputs dictionary the scenario starts the test with (its first start of that test), absent when it
    // does not start it or cannot be read.
    static std::optional<core::Dictionary> testInputs(const std::string& scenarioPath, int64_t testId);
    static std::optional<core::Dictionary> testInputsFromJson(const std::string& text, int64_t testId);
    // The wearer scripts of each test's starts ("wearer" of its startTest steps or test entries), by identifier,
    // one per start in the order the host starts them; "" for a start without a wearer. Tests never started
    // with a wearer are left out.
    using Wearers = std::map<int64_t, std::vector<std::string>>;
    static Wearers testWearers(const std::string& scenarioPath);
    static Wearers testWearersFromJson(const std::string& text);
};

}
