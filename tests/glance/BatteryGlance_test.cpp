// `orrin glance battery` as a user runs it: the glance's battery button shows the battery alert, and each wearer
// script of sim/wearers/battery-*.json ends it its own way, read from battery.json.
#include <algorithm>
#include <string_view>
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
    Strings finalTexts;    // the alert's texts at the end, in any order (empty: the alert is gone)
};

Strings strings(const core::Value& list, const char* key)
{
    Strings out;
    for (const auto& item : items(list))
        out.push_back(at(item, key).stringValue());
    return out;
}

Strings texts(const core::Value& list)
{
    Strings out;
    for (const auto& text : items(list))
        out.push_back(text.stringValue());
    return out;
}

}

TEST(BatteryGlance, EachWearerScriptEndsTheAlertItsWay)
{
    // The regular watch has its earbuds (left and right in one record, 80 %) and their case (55 %, charging)
    // connected: the glance's layout with the accessory row, both rings with L and R, the case not shown.
    const Strings earbuds = {"78%", "Power\nReserve", "Done", "80", "L", "80", "R"};
    // The compact watch starts on its charger with no battery accessory connected: the status line, no accessory
    // row; its scripts that slide take it off the charger first.
    const Strings compactOnBattery = {"78%", "Battery Remaining", "Power\nReserve", "Done"};
    // Both watches know sport headphones (64 %) that are off at first: connected alone, they take the titled
    // ring row, with their name as its title.
    const Strings headphones = {"78%", "Power\nReserve", "Done", "64", "Sport headphones"};
    // The compact watch's own earbuds (70 %) and case (35 %) are off at first; its scripts connect them.
    const Strings compactEarbuds = {"78%", "Power\nReserve", "Done", "70", "L", "70", "R"};
    // Store demo mode shows 87 % on battery whatever the watch's charge and charger.
    const Strings demoCompact = {"87%", "Battery Remaining", "Power\nReserve", "Done"};
    const std::vector<Case> cases = {
        {"done", "watch-regular", "battery-done.json", {"activated", "deactivated"}, {}, false, "78%", {}},
        {"done-compact", "watch-compact", "battery-done.json", {"activated", "deactivated"}, {}, false, "78%", {}},
        {"crown", "watch-regular", "battery-crown.json", {"activated", "crownDismissed"}, {}, false, "78%", {}},
        {"crown-compact", "watch-compact", "battery-crown.json", {"activated", "crownDismissed"}, {}, false, "78%", {}},
        {"slide-confirm", "watch-regular", "battery-slide-confirm.json", {"activated"}, {"alternate"}, true, "78%", earbuds},
        {"slide-short", "watch-regular", "battery-slide-short.json", {"activated"}, {}, false, "78%", earbuds},
        {"flick-cancel", "watch-regular", "battery-flick-cancel.json", {"activated"}, {"default"}, false, "78%", earbuds},
        {"store-demo", "watch-storedemo", "battery-slide-confirm.json", {"activated"}, {"alternate"}, false, "87%",
         {"87%", "Power\nReserve", "Done", "80", "L", "80", "R"}},
        {"case-alone", "watch-regular", "battery-case-alone.json", {"activated"}, {}, false, "78%",
         {"78%", "Power\nReserve", "Done", "55"}},
        {"no-accessory", "watch-regular", "battery-no-accessory.json", {"activated"}, {}, false, "78%",
         {"78%", "Power\nReserve", "Done", "Battery Remaining"}},
        {"charging", "watch-regular", "battery-charging.json", {"activated"}, {}, false, "78%",
         {"100%", "Power\nReserve", "Done", "Charged"}},
        {"other-accessory", "watch-regular", "battery-other-accessory.json", {"activated"}, {}, false, "78%", headphones},
        {"slide-confirm-compact", "watch-compact", "battery-slide-confirm-compact.json", {"activated"}, {"alternate"},
         true, "78%", compactOnBattery},
        {"slide-short-compact", "watch-compact", "battery-slide-short-compact.json", {"activated"}, {}, false, "78%",
         compactOnBattery},
        {"flick-cancel-compact", "watch-compact", "battery-flick-cancel-compact.json", {"activated"}, {"default"}, false,
         "78%", compactOnBattery},
        {"slide-charging-compact", "watch-compact", "battery-slide-charging-compact.json", {"activated"}, {}, false,
         "78%", {"78%", "Charging", "Power\nReserve", "Done"}},
        {"charging-compact", "watch-compact", "battery-charging-compact.json", {"activated"}, {}, false, "78%",
         {"100%", "Power\nReserve", "Done", "Charged"}},
        {"other-accessory-compact", "watch-compact", "battery-other-accessory-compact.json", {"activated"}, {}, false,
         "78%", headphones},
        {"earbuds-compact", "watch-compact", "battery-earbuds-compact.json", {"activated"}, {}, false, "78%",
         compactEarbuds},
        {"case-alone-compact", "watch-compact", "battery-case-alone-compact.json", {"activated"}, {}, false, "78%",
         {"78%", "Power\nReserve", "Done", "35"}},
        {"no-accessory-compact", "watch-compact", "battery-no-accessory-compact.json", {"activated"}, {}, false, "78%",
         {"78%", "Charging", "Power\nReserve", "Done"}},
        {"store-demo-compact", "watch-compact-storedemo", "battery-slide-confirm-compact.json", {"activated"},
         {"alternate"}, false, "87%", demoCompact},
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
        const bool storeDemo = std::string_view(c.device).ends_with("storedemo");
        EXPECT_EQ(at(battery, "launch"), core::Value(storeDemo ? "posted" : "button"))
            << "store demo mode disables the glance's battery button";
        EXPECT_EQ(strings(at(battery, "activations"), "event"), c.events);
        EXPECT_EQ(strings(at(battery, "activations"), "alert").front(), "CellhubAlertViewController");
        EXPECT_EQ(strings(at(battery, "confirmations"), "answer"), c.answers);
        EXPECT_EQ(at(at(battery, "powerReserve"), "entered"), core::Value(c.powerReserve));
        auto shown = items(at(items(at(battery, "screens")).front(), "texts"));
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().stringValue(), c.percent);
        if (std::string(c.device) == "watch-compact") {
            Strings first = texts(at(items(at(battery, "screens")).front(), "texts"));
            EXPECT_NE(std::find(first.begin(), first.end(), "Charging"), first.end())
                << "the compact watch's alert opens on its charger (its slide rows end off it)";
        }
        // Listed in the order the alert's views were made, which depends on what the alert showed before (a row
        // that changes its layout makes its title late): what counts is which texts show.
        Strings last = texts(at(battery, "finalTexts"));
        Strings expected = c.finalTexts;
        std::sort(last.begin(), last.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(last, expected);
        EXPECT_GE(run.pictures().size(), 2u);
    }
}
