// sim/orrin/WearerLog.h
#pragma once
#include <string>
#include <vector>

namespace orrin {

// What the wearer did, as watchd's log tells it: one line per step ("step 2 (crown): played").
class WearerLog {
public:
    static std::vector<std::string> steps(const std::string& logPath);
    static std::vector<std::string> stepsFromText(const std::string& text);
};

}
