/*
 * Builds a temporary source tree of small JSON files and looks up device profiles and scenarios in
 * it, by name, by file name and by path. It also pins the two forms of the error message, one for
 * unknown names and one for missing paths.
 */
#include <sim/orrin/ProjectPaths.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using orrin::ProjectPaths;

TEST(ProjectPaths, NamesAndPathsOfProfilesAndScenarios)
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char name[] = "/tmp/orrin-paths-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    fs::path source = name;
    fs::create_directories(source / "sim/devices");
    fs::create_directories(source / "sim/scenarios");
    for (auto f : {"sim/devices/watch-compact.json", "sim/devices/watch-regular.json", "sim/scenarios/default.json",
                   "sim/scenarios/drop.json", "own.json"})
        std::ofstream(source / f) << "{}";
    // The first and last folders need not exist, since program() only joins strings.
    ProjectPaths paths("/bin-dir", source.string(), "/ext");
    std::string compact = (source / "sim/devices/watch-compact.json").string();

    struct Case {
        std::string given;
        std::string resolved;   // empty: refused
    };
    const Case devices[] = {
        {"compact", compact},
        {"watch-compact", compact},
        {"watch-compact.json", compact},
        {compact, compact},
        {(source / "own.json").string(), (source / "own.json").string()},
        {"tiny", ""},
        {"/nowhere/watch.json", ""},
    };
    for (const auto& c : devices) {
        std::string error;
        auto got = paths.resolveDevice(c.given, &error);
        // A refusal becomes an empty string here, matching the table's convention.
        EXPECT_EQ(got.value_or(""), c.resolved) << c.given << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(paths.resolveDevice("tiny", &error));
    // The choices come sorted; a path that does not exist gets no such list.
    EXPECT_EQ(error, "no device profile named tiny (choose from watch-compact, watch-regular)");
    EXPECT_FALSE(paths.resolveScenario("/nowhere/s.json", &error));
    EXPECT_EQ(error, "no scenario file /nowhere/s.json");
    EXPECT_EQ(paths.resolveScenario("drop", &error).value_or(""), (source / "sim/scenarios/drop.json").string());
    EXPECT_EQ(paths.program("servicehost"), "/bin-dir/servicehost");
    fs::remove_all(source);
}
