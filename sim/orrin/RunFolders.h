// sim/orrin/RunFolders.h
#pragma once
#include <cstddef>
#include <optional>
#include <sim/orrin/ProjectPaths.h>
#include <string>

namespace orrin {

// Helpers of the commands that run programs on a watch and leave their pictures and records in a folder.
struct RunFolders {
    // <build>/<kind>/<local date-time>, the default out folder of a run.
    static std::string defaultOutFolder(const ProjectPaths& paths, const std::string& kind);
    // Seconds from the command line: more than 0, at most 3600.
    static std::optional<double> parseSeconds(const std::string& text);
    static size_t countPictures(const std::string& folder);
};

}
