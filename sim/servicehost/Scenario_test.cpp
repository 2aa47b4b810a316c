/*
 * Checks how scenario JSON is read, mostly through the order of the actions that come out. The
 * first tests expand the short form with suites and look at single steps by their index, so a
 * change in the expansion shifts those numbers. The later ones load an asset from a temporary
 * folder, run a table of malformed texts against parts of their error messages, and read the
 * scenario files of the source tree.
 */
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sim/servicehost/Scenario.h>

namespace {

// Reduces a scenario to its action names, so that one comparison covers both the number of steps
// and their order.
std::vector<std::string> actions(const Scenario& s)
{
    std::vector<std::string> out;
    for (const auto& step : s.steps)
        out.push_back(step.action);
    return out;
}

}

TEST(Scenario, SuitesPlayAsAWholeSession)
{
    core::ErrorPtr error;
    auto s = Scenario::fromJson(R"({"name": "short", "settings": {"deviceIdentifier": "X"},
        "suites": [{"name": "A", "tests": [{"id": 1}, {"id": 2, "parameters": {"parameters": {"mode": "pass"}}}]}]})",
                                &error);
    ASSERT_TRUE(s) << error->description();
    EXPECT_EQ(actions(*s), (std::vector<std::string>{"queryProperties", "start", "queryAvailableTests", "settings",
                                                     "startSuite", "progress", "startTest", "progress", "startTest",
                                                     "progress", "completeSuite", "end"}));
    // Index 8 is the second startTest: four opening steps, startSuite, then progress and startTest
    // for each of the two tests.
    EXPECT_EQ(s->steps[8].arguments.get("testId"), core::Value(2));
    EXPECT_EQ(s->steps[8].arguments.get("parameters"),
              core::Value(core::Dictionary{{"parameters", core::Dictionary{{"mode", "pass"}}}}));
    // Progress is in percent, as the app's ring takes it.
    EXPECT_EQ(s->steps[5].arguments.get("value"), core::Value(0));
    // One of two tests is behind it: 1 * 100 / 2 = 50.
    EXPECT_EQ(s->steps[7].arguments.get("value"), core::Value(50));
    EXPECT_EQ(s->steps[9].arguments.get("value"), core::Value(100));
    // The scenario gives no "endCode", so the end step carries an explicit null.
    EXPECT_TRUE(s->steps.back().arguments.get("code")->isNull());
}

TEST(Scenario, DropAfterResultsEndsByClosingTheLink)
{
    core::ErrorPtr error;
    auto s = Scenario::fromJson(R"({"dropAfterResults": 1, "suites": [{"name": "A", "tests": [{"id": 1}, {"id": 2}]}]})",
                                &error);
    ASSERT_TRUE(s);
    auto a = actions(*s);
    // Guards the index below, which would wrap around on a shorter list.
    ASSERT_GE(a.size(), 2u);
    // The second test is not started, and neither completeSuite nor end follows the drop.
    EXPECT_EQ(a[a.size() - 2], "startTest");
    EXPECT_EQ(a.back(), "drop");
}

TEST(Scenario, ATestEntryCanBeCancelledByTheHostAndWaitLonger)
{
    core::ErrorPtr error;
    auto s = Scenario::fromJson(R"({"suites": [{"name": "A", "tests": [
        {"id": 3983, "cancelAfter": 2, "timeout": 20, "wearer": "w.json"}, {"id": 1}]}]})", &error);
    ASSERT_TRUE(s) << error->description();
    EXPECT_EQ(actions(*s), (std::vector<std::string>{"queryProperties", "start", "queryAvailableTests", "startSuite",
                                                     "progress", "startTest", "sleep", "cancelTest", "waitForResult",
                                                     "progress", "startTest", "progress", "completeSuite", "end"}));
    // Without settings there are three opening steps, so startSuite is 3, progress 4 and this
    // startTest 5.
    const auto& start = s->steps[5].arguments;
    EXPECT_EQ(start.get("wait"), core::Value(false)) << "the host goes on to cancel it";
    EXPECT_EQ(start.get("wearer"), core::Value("w.json"));
    EXPECT_EQ(s->steps[6].arguments.get("seconds"), core::Value(2));
    EXPECT_EQ(s->steps[7].arguments.get("testId"), core::Value(3983));
    EXPECT_EQ(s->steps[8].arguments.get("timeout"), core::Value(20));
    // The second test has no "cancelAfter", so its step must not inherit the flag that keeps the
    // host from waiting.
    EXPECT_FALSE(s->steps[10].arguments.contains("wait"));
}

TEST(Scenario, AnAssetCanComeFromAFileBesideTheScenario)
{
    // mkdtemp writes the final name into this array, so it must be writable and not a string
    // literal.
    char folder[] = "/tmp/scenario-assets-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string base = folder;
    {
        // The length is given because the bytes contain a zero, at which a plain C string would
        // end. The temporary stream closes at the end of the statement, so the file is complete
        // before it is read.
        std::ofstream(base + "/sheet.png", std::ios_base::binary) << std::string("\x89PNG\0bytes", 10);
    }
    // A folder exists but is not a regular file, so it must be refused just like a missing name.
    std::filesystem::create_directory(base + "/folder");
    core::ErrorPtr error;
    auto s = Scenario::fromJson(R"({"steps": [], "assets": {"buttons.png": {"file": "sheet.png"}}})", &error, base);
    ASSERT_TRUE(s) << error->description();
    EXPECT_EQ(s->assets.get("buttons.png"), core::Value(core::Data::fromString(std::string("\x89PNG\0bytes", 10))));
    for (const char* bad : {R"({"steps": [], "assets": {"a": {"file": "missing.png"}}})",
                            R"({"steps": [], "assets": {"a": {"file": "folder"}}})"}) {
        // Cleared so that the error of the previous case cannot satisfy the checks of this one.
        error.reset();
        EXPECT_FALSE(Scenario::fromJson(bad, &error, base)) << bad;
        ASSERT_TRUE(error);
        EXPECT_NE(error->localizedDescription().find("no file"), std::string::npos) << error->localizedDescription();
    }
    std::filesystem::remove_all(base);
}

TEST(Scenario, MalformedScenariosAreRefusedWithAReason)
{
    struct Case {
        const char* text;
        const char* why;
    };
    // Each row pairs a text with a fragment of the expected message, not the whole, so the wording
    // around it may change.
    const Case cases[] = {
        {"not json", "not JSON"},
        {"[]", "a scenario is a JSON object"},
        {R"({"name": "x"})", "a list of steps or of suites"},
        {R"({"steps": [{"do": "fly"}]})", "unknown action"},
        {R"({"steps": [{"do": "startTest", "testId": "9001"}]})", "integer testId"},
        {R"({"steps": [{"do": "sleep", "seconds": 3600}]})", "0 to 60 seconds"},
        {R"({"steps": [{"do": "end", "code": "x"}]})", "integer or null"},
        {R"({"steps": [], "assets": {"a": {"base64": "@@@"}}})", "not valid base64"},
        {R"({"steps": [], "localizedStrings": {"K": 5}})", "is not text"},
        {R"({"suites": [{"name": "A", "tests": [{"id": 1.5}]}]})", "integer id"},
        {R"({"suites": {"name": "A"}})", "suites must be a list"},
        {R"({"dropAfterResults": -1, "suites": []})", "dropAfterResults"},
        {R"({"suites": [{"name": "A", "tests": [{"id": 1, "cancelAfter": "soon"}]}]})", "cancelAfter"},
        {R"({"suites": [{"name": "A", "tests": [{"id": 1, "cancelAfter": 61}]}]})", "cancelAfter"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        EXPECT_FALSE(Scenario::fromJson(c.text, &error)) << c.text;
        // Stops before the message is read through a null error.
        ASSERT_TRUE(error) << c.text;
        EXPECT_NE(error->localizedDescription().find(c.why), std::string::npos)
            << c.text << " -> " << error->localizedDescription();
    }
}

TEST(Scenario, TheShippedScenariosRead)
{
    for (const char* name : {"two-tests.json", "network-pauses.json", "refused-enrollment.json", "default.json",
                             "failing.json", "sample-drop.json"}) {
        core::ErrorPtr error;
        // Without ORRIN_SOURCE_DIR the files are looked for from the current folder, so the test
        // must then run in the source root.
        auto s = Scenario::fromFile(std::string(std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : ".") +
                                        "/sim/scenarios/" + name,
                                    &error);
        EXPECT_TRUE(s) << name << ": " << (error ? error->localizedDescription() : "");
    }
}
