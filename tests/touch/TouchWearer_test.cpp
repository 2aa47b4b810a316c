// The touch tests run by `orrin test` on the simulated watch, with the wearer tapping targets, painting regions,
// doing nothing or pulling the charger, in real time.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

namespace {

// Holds tables of touch sessions with the status, text and picture count each should leave. A test
// hands its rows to checkAll(), which turns each into one command, lets runAll() run them in
// groups of six, and then compares the collected output row by row. A row's name is also its
// output folder, which is emptied at the start, so names must differ.
struct Case {
    const char* name;
    const char* test;
    const char* device;
    const char* wearer;
    std::vector<std::string> params;
    const char* status;
    const char* found;      // a text the printed result holds
    size_t times;           // that often
    size_t minimumPictures;   // 0: the test ends before its screen is shown
};

// Overlapping finds count too, as the search goes on one character after each hit: "aa" is in
// "aaa" twice.
size_t count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Runs every case's `orrin test` side by side, then checks each one's status, result and pictures.
void checkAll(const std::vector<Case>& cases)
{
    const std::string source = orrintest::sourceDir();
    std::vector<std::function<std::unique_ptr<orrintest::OrrinRun>()>> starts;
    for (const auto& c : cases) {
        std::vector<std::string> arguments{"--device", c.device, "--json", source + "/sim/inputs/" + c.test + ".json",
                                           "--wearer", source + "/sim/wearers/" + c.wearer};
        arguments.insert(arguments.end(), c.params.begin(), c.params.end());
        // The arguments are copied because they end with this loop turn, while the row is held by
        // reference since cases outlives runAll().
        starts.push_back([&c, arguments] { return orrintest::OrrinRun::start("touch", c.name, {"test", c.test}, arguments); });
    }
    std::vector<std::unique_ptr<orrintest::OrrinRun>> runs;
    // runAll() adds the runs in the order of starts, so runs[i] below belongs to cases[i].
    orrintest::runAll(starts, runs, 6);
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& text = runs[i]->output;
        SCOPED_TRACE(c.name);
        EXPECT_NE(text.find(c.status), std::string::npos) << text;
        EXPECT_EQ(count(text, c.found), c.times) << c.found << "\n" << text;
        EXPECT_GE(runs[i]->pictures().size(), c.minimumPictures) << "a picture per screen state";
    }
}

const std::vector<std::string> kPower{"--param", "connectedToPowerRequired=true"};
const std::vector<std::string> kQuick{"--param", "noInputTimeout=1.5"};

}

// The passing wearer hits five targets, the silent one leaves five null taps and the failing one
// misses once. Without power the status is -2 and no picture is required; with the charger pulled
// it is -2 with empty data and at least one picture.
TEST(TouchWearer, TouchAccuracyScriptsGiveTheirStatus)
{
    checkAll({
        {"3904-pass", "3904", "watch-regular", "3904-pass.json", {}, "status: 0", "\"hit\": true", 5, 5},
        {"3904-pass-compact", "3904", "watch-compact", "3904-pass.json", {}, "status: 0", "\"hit\": true", 5, 5},
        {"3904-fail", "3904", "watch-regular", "3904-fail.json", {}, "status: 1", "\"hit\": false", 1, 5},
        {"3904-silent", "3904", "watch-regular", "3904-silent.json", kQuick, "status: 1", "\"tapX\": null", 5, 2},
        {"3904-silent-compact", "3904", "watch-compact", "3904-silent.json", kQuick, "status: 1", "\"tapX\": null", 5, 2},
        {"3904-off-power", "3904", "watch-regular", "3904-pass.json", kPower, "status: -2", "\"allTaps\"", 0, 0},
        {"3904-charger-pulled", "3904", "watch-compact", "3904-power.json", kPower, "status: -2", "data: {}", 1, 1},
    });
}

// The counted width follows the missed regions: twelve when the wearer does nothing, nine with the
// failing script. A pass is told by the empty list instead.
TEST(TouchWearer, TouchResponseScriptsGiveTheirStatus)
{
    checkAll({
        {"3903-pass", "3903", "watch-regular", "3903-pass.json", {}, "status: 0", "\"missedRegions\": []", 1, 12},
        {"3903-pass-compact", "3903", "watch-compact", "3903-pass.json", {}, "status: 0", "\"missedRegions\": []", 1, 12},
        {"3903-fail", "3903", "watch-regular", "3903-fail.json", {}, "status: 1", "\"width\": 54.0", 9, 4},
        {"3903-silent", "3903", "watch-regular", "3903-silent.json", kQuick, "status: 1", "\"width\": 54.0", 12, 2},
        {"3903-silent-compact", "3903", "watch-compact", "3903-silent.json", kQuick, "status: 1", "\"width\": 54.0", 12, 2},
        {"3903-off-power", "3903", "watch-regular", "3903-pass.json", kPower, "status: -2", "\"missedRegions\"", 0, 0},
        {"3903-charger-pulled", "3903", "watch-compact", "3903-power.json", kPower, "status: -2", "data: {}", 1, 2},
    });
}
