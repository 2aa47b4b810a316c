// The touch tests run by `orrin test` on the simulated watch, with the wearer tapping targets, painting regions,
// doing nothing or pulling the charger, in real time.
#include <Core/TemporaryWatchRoot.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <tests/watchd/ClientProcess.h>

namespace fs = std::filesystem;

namespace {

struct Case {
    const char* name;
    const char* test;
    const char* device;
    const char* wearer;
    std::vector<std::string> params;
    const char* status;
    const char* found;      // a text the printed result holds
    size_t times;           // that often
    size_t minimumPictures;
};

size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

std::string runTest(const Case& c, const std::string& out)
{
    const std::string source = std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : ".";
    fs::remove_all(out);
    core::TemporaryWatchRoot root;
    std::vector<std::string> arguments{"test",   c.test,
                                       "--device", c.device,
                                       "--json", source + "/sim/inputs/" + c.test + ".json",
                                       "--wearer", source + "/sim/wearers/" + c.wearer,
                                       "--out",  out,
                                       "--root", root.hostPath()};
    arguments.insert(arguments.end(), c.params.begin(), c.params.end());
    ClientProcess orrin(ClientProcess::buildProgram("orrin"), arguments, {});
    std::string text;
    while (auto line = orrin.readLine(30000))
        text += *line + "\n";
    return text;
}

void check(const Case& c)
{
    SCOPED_TRACE(c.name);
    const std::string output = std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp";
    const std::string out = output + "/touch/" + c.name;
    auto text = runTest(c, out);
    EXPECT_NE(text.find(c.status), std::string::npos) << text;
    EXPECT_EQ(count(text, c.found), c.times) << c.found << "\n" << text;
    std::error_code ec;
    size_t pictures = 0;
    for (const auto& entry : fs::directory_iterator(out + "/screenshots", ec))
        pictures += entry.path().extension() == ".png";
    EXPECT_GE(pictures, c.minimumPictures) << "a picture per screen state";
}

}

TEST(TouchWearer, TouchAccuracyScriptsGiveTheirStatus)
{
    const std::vector<std::string> power{"--param", "connectedToPowerRequired=true"};
    const std::vector<std::string> quick{"--param", "noInputTimeout=1.5"};
    const Case cases[] = {
        {"3904-pass", "3904", "watch-regular", "3904-pass.json", {}, "status: 0", "\"hit\": true", 5, 5},
        {"3904-pass-compact", "3904", "watch-compact", "3904-pass.json", {}, "status: 0", "\"hit\": true", 5, 5},
        {"3904-fail", "3904", "watch-regular", "3904-fail.json", {}, "status: 1", "\"hit\": false", 1, 5},
        {"3904-silent", "3904", "watch-regular", "3904-silent.json", quick, "status: 1", "\"tapX\": null", 5, 2},
        {"3904-silent-compact", "3904", "watch-compact", "3904-silent.json", quick, "status: 1", "\"tapX\": null", 5, 2},
        {"3904-off-power", "3904", "watch-regular", "3904-pass.json", power, "status: -2", "\"allTaps\"", 0, 0},
    };
    for (const auto& c : cases)
        check(c);
}

TEST(TouchWearer, TouchResponseScriptsGiveTheirStatus)
{
    const std::vector<std::string> power{"--param", "connectedToPowerRequired=true"};
    const std::vector<std::string> quick{"--param", "noInputTimeout=1.5"};
    const Case cases[] = {
        {"3903-pass", "3903", "watch-regular", "3903-pass.json", {}, "status: 0", "\"missedRegions\": []", 1, 12},
        {"3903-pass-compact", "3903", "watch-compact", "3903-pass.json", {}, "status: 0", "\"missedRegions\": []", 1, 12},
        {"3903-fail", "3903", "watch-regular", "3903-fail.json", {}, "status: 1", "\"width\": 54.0", 9, 4},
        {"3903-silent", "3903", "watch-regular", "3903-silent.json", quick, "status: 1", "\"width\": 54.0", 12, 2},
        {"3903-silent-compact", "3903", "watch-compact", "3903-silent.json", quick, "status: 1", "\"width\": 54.0", 12, 2},
        {"3903-off-power", "3903", "watch-regular", "3903-pass.json", power, "status: -2", "\"missedRegions\"", 0, 0},
    };
    for (const auto& c : cases)
        check(c);
}
