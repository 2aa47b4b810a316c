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

    // The folders a run writes into: `out` made absolute, with its screenshots/ and logs/.
    struct OutFolders {
        std::string out;
        std::string screenshots;
        std::string logs;
    };
    // Makes `out`, its screenshots/ and logs/, and clears what an earlier run left there (its pictures and program
    // logs: regular .png and .log files, and links of those names), so a reused folder holds this run's files
    // only. Nothing else in the folder is touched. Empty with `error` set when the folders cannot be made.
    static std::optional<OutFolders> prepareOut(const std::string& out, std::string* error);
};

}
