/*
 * Checks the scenario outline through its JSON entry points, so no scenario file is needed. The
 * tests cover the suite counts in both forms of a scenario, the inputs of a test's first start and
 * the wearers of each start. Unreadable text is tried with all three and has to give an empty
 * answer.
 */
#include <gtest/gtest.h>
#include <sim/orrin/ScenarioOutline.h>

TEST(ScenarioOutline, CountsTheTestsEachSuiteStartsInBothForms)
{
    struct Case {
        const char* name;
        const char* json;
        std::map<std::string, int> sizes;
    };
    // In "steps", test 7 starts before the suite and test 2 after its cancel, so neither counts;
    // test 1 starts twice inside it, which makes S 2. The refused step empties the whole answer,
    // although S had started before it.
    const Case cases[] = {
        {"short form", R"({"suites": [{"name": "A", "tests": [{"id": 1}, {"id": 2}]}, {"name": "B", "tests": []}]})",
         {{"A", 2}, {"B", 0}}},
        {"a drop cuts the suite short",
         R"({"dropAfterResults": 1, "suites": [{"name": "A", "tests": [{"id": 1}, {"id": 2}]}]})", {{"A", 1}}},
        {"steps", R"({"steps": [{"do": "startTest", "testId": 7},
                               {"do": "startSuite", "name": "S"}, {"do": "startTest", "testId": 1},
                               {"do": "startTest", "testId": 1, "wait": false}, {"do": "cancelSuite"},
                               {"do": "startTest", "testId": 2}]})",
         {{"S", 2}}},
        {"a step the host refuses", R"({"steps": [{"do": "startSuite", "name": "S"}, {"do": "fly"}]})", {}},
        {"not JSON", "{", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orrin::ScenarioOutline::suiteSizesFromJson(c.json), c.sizes) << c.name;
}

TEST(ScenarioOutline, TheInputsAScenarioStartsATestWith)
{
    // The outer "parameters" is the field that is read; the inner one is part of the inputs and
    // has to come back with them. Test 1 starts again with empty inputs, which must not replace
    // the first.
    const char* json = R"({"suites": [{"name": "A", "tests": [{"id": 1, "parameters": {"parameters": {"n": 1}}},
                                                            {"id": 2}, {"id": 1, "parameters": {}}]}]})";
    EXPECT_EQ(orrin::ScenarioOutline::testInputsFromJson(json, 1),
              (core::Dictionary{{"parameters", core::Dictionary{{"n", 1}}}}));   // its first start
    EXPECT_EQ(orrin::ScenarioOutline::testInputsFromJson(json, 2), core::Dictionary());
    EXPECT_EQ(orrin::ScenarioOutline::testInputsFromJson(json, 3), std::nullopt);
    EXPECT_EQ(orrin::ScenarioOutline::testInputsFromJson("{", 1), std::nullopt);
}

TEST(ScenarioOutline, EachStartOfATestHasItsOwnWearer)
{
    const char* json = R"({"suites": [
        {"name": "A", "tests": [{"id": 1, "wearer": "a.json"}, {"id": 2}, {"id": 3, "wearer": "c.json"}]},
        {"name": "B", "tests": [{"id": 1}, {"id": 1, "wearer": "a2.json", "cancelAfter": 2}, {"id": 2}]}]})";
    // Test 1 starts once in A and twice in B, so its list runs across both suites and keeps "" for
    // the middle start. Test 2 never has a wearer and is left out.
    EXPECT_EQ(orrin::ScenarioOutline::testWearersFromJson(json),
              (orrin::ScenarioOutline::Wearers{{1, {"a.json", "", "a2.json"}}, {3, {"c.json"}}}));
    EXPECT_TRUE(orrin::ScenarioOutline::testWearersFromJson("{").empty());
}
