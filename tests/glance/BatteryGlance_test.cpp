// `orrin glance battery` as a user runs it: the glance's battery button shows the battery alert, and each wearer
// script of sim/wearers/battery-*.json ends it its own way, read from battery.json.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

using namespace orrintest;

namespace {

using Strings = std::vector<std::string>;

struct Case {
    const char* name;
    const char* device;
    const char* script;
    Strings events;        // the alert host's events in order
    Strings answers;       // the power-reserve confirmations' answers
    bool powerReserve;     // entered
    const char* percent;   // the charge the alert showed
};

Strings strings(const core::Value& list, const char* key)
{
    Strings out;
    for (const auto& item : items(list))
        out.push_back(at(item, key).stringValue());
    return out;
}

}

TEST(BatteryGlance, EachWearerScriptEndsTheAlertItsWay)
{
    const std::vector<Case> cases = {
        {"done", "watch-regular", "battery-done.json", {"activated", "deactivated"}, {}, false, "78%"},
        {"done-compact", "watch-compact", "battery-done.json", {"activated", "deactivated"}, {}, false, "78%"},
        {"crown", "watch-regular", "battery-crown.json", {"activated", "crownDismissed"}, {}, false, "78%"},
        {"crown-compact", "watch-compact", "battery-crown.json", {"activated", "crownDismissed"}, {}, false, "78%"},
        {"slide-confirm", "watch-regular", "battery-slide-confirm.json", {"activated"}, {"alternate"}, true, "78%"},
        {"slide-short", "watch-regular", "battery-slide-short.json", {"activated"}, {}, false, "78%"},
        {"flick-cancel", "watch-regular", "battery-flick-cancel.json", {"activated"}, {"default"}, false, "78%"},
        {"store-demo", "watch-storedemo", "battery-slide-confirm.json", {"activated"}, {"alternate"}, false, "87%"},
    };
    auto runs = runEachCase(cases, [](const Case& c) {
        return OrrinRun::start("glance-battery", c.name, {"glance", "battery"},
                               {"--device", c.device, "--wearer", sourceDir() + "/sim/wearers/" + c.script});
    });

    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& run = *runs[i];
        SCOPED_TRACE(std::string(c.name) + "\n" + run.output);
        auto record = readJson(run.out + "/battery.json");
        ASSERT_TRUE(record.isDictionary());
        auto wearer = at(record, "wearer");
        EXPECT_EQ(at(wearer, "finished"), core::Value(true));
        for (const auto& step : items(at(wearer, "played")))
            EXPECT_EQ(step.stringValue().find("skipped"), std::string::npos) << step.stringValue();
        auto battery = at(record, "battery");
        EXPECT_EQ(at(battery, "launch"), core::Value(std::string(c.device) == "watch-storedemo" ? "posted" : "button"))
            << "store demo mode disables the glance's battery button";
        EXPECT_EQ(strings(at(battery, "activations"), "event"), c.events);
        EXPECT_EQ(strings(at(battery, "activations"), "alert").front(), "CellhubAlertViewController");
        EXPECT_EQ(strings(at(battery, "confirmations"), "answer"), c.answers);
        EXPECT_EQ(at(at(battery, "powerReserve"), "entered"), core::Value(c.powerReserve));
        auto shown = items(at(items(at(battery, "screens")).front(), "texts"));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().stringValue(), c.percent);
        EXPECT_GE(run.pictures().size(), 2u);
    }
}
