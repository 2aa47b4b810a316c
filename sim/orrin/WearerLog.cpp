/*
 * Picks the wearer's steps out of watchd's log by a marker that may stand anywhere in a line, so
 * text logged before it is dropped.
 */
#include <sim/orrin/WearerLog.h>

#include <fstream>
#include <sstream>

namespace orrin {

std::vector<std::string> WearerLog::stepsFromText(const std::string& text)
{
    static const std::string marker = "Wearer step ";
    std::vector<std::string> steps;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        auto at = line.find(marker);
        if (at != std::string::npos)
            steps.push_back("step " + line.substr(at + marker.size()));
    }
    return steps;
}

// A log that cannot be opened gives an empty list, not an error.
std::vector<std::string> WearerLog::steps(const std::string& logPath)
{
    std::ifstream in(logPath);
    std::stringstream text;
    text << in.rdbuf();
    return stepsFromText(text.str());
}

}
