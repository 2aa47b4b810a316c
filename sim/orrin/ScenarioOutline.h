// sim/orrin/ScenarioOutline.h
#pragma once
#include <map>
#include <string>

namespace orrin {

// What the command needs to know of a scenario before it runs, as the service host reads it: how many tests
// each suite starts, for the "test k of n" of the progress line. A scenario the host would refuse gives no
// sizes (the line then shows "test k").
class ScenarioOutline {
public:
    static std::map<std::string, int> suiteSizes(const std::string& scenarioPath);
    static std::map<std::string, int> suiteSizesFromJson(const std::string& text);
};

}
