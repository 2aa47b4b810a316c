// The display pattern tool run by `orrin test` on the simulated watch, with the wearer paging with the crown,
// marking anomalies and tapping DONE, in real time; and a run whose patterns are not all delivered.
#include <Core/TemporaryWatchRoot.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <tests/watchd/ClientProcess.h>

namespace fs = std::filesystem;

TEST(DisplayPatternWearer, EachWearerScriptGivesItsStatus)
{
    struct Case {
        const char* name;
        const char* device;
        const char* wearer;
        std::vector<const char*> assets;   // delivered patterns
        const char* status;
        size_t anomalies;                  // "xPos" entries in the result
        size_t minPictures;
    };
    const std::vector<const char*> all{"pattern-white.png", "pattern-grid.png", "pattern-bars.png"};
    const Case cases[] = {
        {"pass", "watch-regular", "3906-pass.json", all, "status: 0", 0, 4},
        {"pass-compact", "watch-compact", "3906-pass.json", all, "status: 0", 0, 4},
        {"marks", "watch-regular", "3906-marks.json", all, "status: 1", 2, 4},
        {"marks-compact", "watch-compact", "3906-marks.json", all, "status: 1", 2, 4},
        {"missing-asset", "watch-regular", "3906-pass.json", {"pattern-white.png", "pattern-grid.png"},
         "status: -2", 0, 0},
    };
    const std::string source = std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : ".";
    const std::string output = std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = output + "/pattern/" + c.name;
        fs::remove_all(out);
        core::TemporaryWatchRoot root;
        std::vector<std::string> arguments{"test", "3906", "--device", c.device,
                                           "--json", source + "/sim/inputs/3906.json",
                                           "--wearer", source + "/sim/wearers/" + c.wearer,
                                           "--out", out, "--root", root.hostPath()};
        for (const char* asset : c.assets) {
            arguments.push_back("--asset");
            arguments.push_back(std::string(asset) + "=" + source + "/sim/assets/" + asset);
        }
        ClientProcess orrin(ClientProcess::buildProgram("orrin"), arguments, {});
        std::string text;
        while (auto line = orrin.readLine(30000))
            text += *line + "\n";
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
        size_t marks = 0;
        for (size_t at = text.find("\"xPos\""); at != std::string::npos; at = text.find("\"xPos\"", at + 1))
            ++marks;
        EXPECT_EQ(marks, c.anomalies) << text;
        // A picture of each screen state: the patterns, the pages moving, the marks, the confirmation page.
        std::error_code ec;
        size_t pictures = 0;
        for (const auto& entry : fs::directory_iterator(out + "/screenshots", ec))
            pictures += entry.path().extension() == ".png";
        EXPECT_GE(pictures, c.minPictures);
        // The copies of the patterns are kept, each in the run's private folder.
        size_t copies = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root.hostPath() + "/tmp", ec))
            copies += entry.path().extension() == ".png" &&
                      entry.path().parent_path().filename().string().rfind("com.tamber.Diagnostics.displaypattern.", 0) == 0;
        EXPECT_EQ(copies, c.assets.size()) << "one kept copy per delivered pattern";
    }
}
