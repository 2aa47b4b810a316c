/*
 * Checks the reader through parse, using JSON held in the tests, so no files are needed. One test
 * feeds it valid scripts and looks at the resulting steps; the other feeds it broken scripts and
 * compares the error lines. Both are tables, so a new rule in the format usually means a new row.
 * The error strings are compared in full, which makes the wording of the messages part of what is
 * fixed here.
 */
#include <sim/watchd/WearerScriptReader.h>

#include <gtest/gtest.h>

using namespace watchd;

// The large script uses all thirteen actions at least once, along with the optional parts: both
// kinds of trigger, both touch shapes, and orientation by gravity as well as by angles. A new
// action should get a step here.
TEST(WearerScriptReader, ValidScriptsGiveTheirSteps)
{
    struct Case {
        const char* json;
        std::vector<std::string> actions;
    };
    // The order of the rows matters: the checks after the loop parse cases[1] again and pick its
    // steps by index. Its press step can use "$x", "$y" and "$pressure" because it waits for an
    // event; under a text trigger the same values would be refused.
    const Case cases[] = {
        {R"({"steps": []})", {}},
        {R"({"description": "pass", "timeout": 30, "steps": [
            {"after": 0.5, "action": "tap", "point": [92, 150]},
            {"action": "crown", "degrees": 360, "direction": "down", "speed": 720, "optical": true},
            {"on": {"text": "ROTATE_ROTACK", "timeout": 5}, "action": "crown", "degrees": 360},
            {"on": {"event": "PresselTargetAppeared"}, "action": "press", "point": ["$x", "$y"],
             "force": [{"t": 0, "value": 0.2}, {"t": 0.4, "value": "$pressure"}]},
            {"action": "touch", "path": [{"t": 0, "x": 1, "y": 2}, {"t": 0.2, "x": 5, "y": 6}]},
            {"action": "touch", "fingers": [{"finger": 1, "path": [{"t": 0, "x": 1, "y": 2}]}]},
            {"action": "button", "button": "side", "event": "long", "hold": 10.5},
            {"action": "switch", "position": "off"},
            {"action": "wrist", "move": "lower", "note": "the wearer looks away"},
            {"action": "orientation", "gravity": [0, -1, 0]},
            {"action": "orientation", "pitch": 45, "roll": -30, "duration": 2},
            {"action": "sensor", "sensor": "accelerometer", "samples": [{"t": 0, "values": [0, 0, -1]}]},
            {"action": "accessory", "event": "battery", "accessory": "Budrin", "level": 40},
            {"action": "accessory", "event": "connect", "accessory": "Budrin"},
            {"action": "battery", "level": 80, "charger": true},
            {"action": "wearSide", "wrist": "right", "crown": "left"},
            {"after": 2, "from": "start", "action": "wait", "seconds": 1}]})",
         {"tap", "crown", "crown", "press", "touch", "touch", "button", "switch", "wrist", "orientation",
          "orientation", "sensor", "accessory", "accessory", "battery", "wearSide", "wait"}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto script = WearerScriptReader::parse(c.json, &error);
        // An assertion rather than an expectation, since the lines below dereference the script.
        // It also ends the test before cases[1] is used if that row does not parse.
        ASSERT_TRUE(script) << error;
        std::vector<std::string> actions;
        for (const auto& s : script->steps)
            actions.push_back(s.step.action);
        EXPECT_EQ(actions, c.actions);
    }
    std::string error;
    auto script = WearerScriptReader::parse(cases[1].json, &error);
    // Indexes count from 0 while step numbers count from 1, so steps[16] is the step numbered 17.
    // Inserting a step into the script shifts the indexes after it.
    const auto& steps = script->steps;
    EXPECT_EQ(script->timeout, 30);
    EXPECT_EQ(steps[0].after, 0.5);
    EXPECT_FALSE(steps[0].step.fields.contains("after")) << "timing is the player's, not the action's";
    EXPECT_EQ(steps[2].on->text, "ROTATE_ROTACK");
    EXPECT_EQ(steps[2].on->timeout, 5);
    EXPECT_EQ(steps[3].on->event, "PresselTargetAppeared");
    // The note is checked for type and length but kept nowhere: it reaches neither the action's
    // fields nor the step.
    EXPECT_FALSE(steps[8].step.fields.contains("note"));
    EXPECT_TRUE(steps[16].fromStart);
    EXPECT_EQ(steps[16].number, 17u);
}

// Where a script breaks two rules, the row also fixes which one is reported. The orientation row
// has a two-element gravity and a pitch beside it; the length is checked first, so the complaint
// is about [x, y, z] and not about mixing the two forms.
TEST(WearerScriptReader, ABadScriptGetsOneLineNamingTheStepAndField)
{
    struct Case {
        const char* json;
        const char* error;
    };
    // The tap row with "$x" has no event trigger, so the reference is treated as an ordinary
    // string and fails the number check. In the crown row the first step is valid, which shows
    // that the count goes on to step 2.
    const Case cases[] = {
        {R"([1])", R"(script: expected an object with "steps")"},
        {R"({"steps": 3})", R"(script: "steps": expected a list of at most 10000 steps)"},
        {R"({"stesp": []})", R"(script: "stesp": unknown field)"},
        {R"({"timeout": -1, "steps": []})", R"(script: "timeout": expected a number above 0 and at most 3600)"},
        {R"({"steps": [7]})", R"(step 1: expected an object)"},
        {R"({"steps": [{"point": [1, 2]}]})", R"(step 1: "action": missing)"},
        {R"({"steps": [{"action": "dance"}]})",
         R"(step 1: "action": expected one of tap, touch, press, crown, button, switch, wrist, orientation, sensor, accessory, battery, wearSide, wait)"},
        {R"({"steps": [{"action": "wait", "seconds": 1}, {"action": "crown", "degrees": 0}]})",
         R"(step 2 ("crown"): "degrees": expected a number above 0 and at most 36000)"},
        {R"({"steps": [{"action": "crown", "degrees": 90, "direction": "left"}]})",
         R"(step 1 ("crown"): "direction": expected one of "up", "down")"},
        {R"({"steps": [{"action": "tap", "point": [1]}]})", R"(step 1 ("tap"): "point": expected [x, y])"},
        {R"({"steps": [{"action": "tap", "point": ["$x", 2]}]})",
         R"(step 1 ("tap"): "point": expected a number from -10000 to 10000)"},
        {R"({"steps": [{"action": "tap", "point": [1, 2], "pressure": 3}]})", R"(step 1 ("tap"): "pressure": unknown field)"},
        {R"({"steps": [{"action": "tap"}]})", R"(step 1 ("tap"): "point": missing)"},
        {R"({"steps": [{"action": "tap", "point": [1, 2], "after": -1}]})",
         R"(step 1 ("tap"): "after": expected a number from 0 to 3600)"},
        {R"({"steps": [{"action": "tap", "point": [1, 2], "on": {}}]})",
         R"(step 1 ("tap"): "on": expected either "event" or "text")"},
        {R"({"steps": [{"action": "tap", "point": [1, 2], "on": {"event": "E", "after": 1}}]})",
         R"(step 1 ("tap"): "on": "after": unknown field)"},
        {R"({"steps": [{"action": "touch", "path": [{"t": 0, "x": 1}]}]})",
         R"(step 1 ("touch"): "path[1]": "y": missing)"},
        {R"({"steps": [{"action": "touch"}]})", R"(step 1 ("touch"): expected either "path" or "fingers")"},
        {R"({"steps": [{"action": "button", "button": "side", "event": "triple"}]})",
         R"(step 1 ("button"): "event": expected one of "down", "up", "press", "double", "long")"},
        {R"({"steps": [{"action": "orientation", "gravity": [0, 1], "pitch": 3}]})",
         R"(step 1 ("orientation"): "gravity": expected [x, y, z])"},
        {R"({"steps": [{"action": "sensor", "sensor": "gyro", "samples": [{"t": 0, "values": []}]}]})",
         R"(step 1 ("sensor"): "samples[1]": "values": expected a list of 1 to 64 numbers)"},
        {R"({"steps": [{"action": "accessory", "event": "battery", "accessory": "Budrin"}]})",
         R"(step 1 ("accessory"): "level": missing)"},
        {R"({"steps": [{"action": "battery"}]})", R"(step 1 ("battery"): expected "level" or "charger")"},
        {R"({"steps": [{"action": "wait"}]})", R"(step 1 ("wait"): "seconds": missing)"},
        {R"({"steps": [{"action": "switch", "position": "on"}, )", nullptr},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(WearerScriptReader::parse(c.json, &error)) << c.json;
        // A null error marks text that is not JSON at all. The rest of that message comes from the
        // JSON parser, so just the reader's own prefix is compared.
        if (c.error)
            EXPECT_EQ(error, c.error) << c.json;
        else
            EXPECT_EQ(error.rfind("script: not JSON: ", 0), 0u) << error;
        // Matters most for the row that is not JSON, whose exact text is not compared above.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
    }
}
