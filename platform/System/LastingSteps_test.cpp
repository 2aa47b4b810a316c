/*
 * Plays steps into LastingSteps and compares what is left, in order, with what should still count.
 * A table covers merging, replacing and ignored actions; a second test overfills the list.
 */
#include <System/LastingSteps.h>

#include <gtest/gtest.h>
#include <vector>

using sys::LastingSteps;

TEST(LastingSteps, KeepOnlyWhatStillCounts)
{
    struct Step {
        const char* action;
        core::Dictionary fields;
    };
    struct Case {
        const char* what;
        std::vector<Step> played;
        const char* action;
        std::vector<core::Dictionary> kept;
    };
    // Builds the fields of an accessory step, despite its name; the level is included only when
    // one is given.
    auto battery = [](const char* event, const char* name, std::optional<int64_t> level = {}) {
        core::Dictionary d{{"event", event}, {"accessory", name}};
        return level ? core::Dictionary{{"event", event}, {"accessory", name}, {"level", *level}} : d;
    };
    // In the reconnect case the disconnect removes the first connect and the second connect
    // removes the disconnect. Each goes to the end, so the charge report, untouched since it was
    // added, comes out first.
    const Case cases[] = {
        {"battery steps merge, the later field wins",
         {{"battery", {{"level", 40}}}, {"battery", {{"charger", true}}}, {"battery", {{"level", 55}}}},
         "battery",
         {{{"level", 55}, {"charger", true}}}},
        {"a reconnect replaces the disconnect, the charge report stays",
         {{"accessory", battery("connect", "Budrin")}, {"accessory", battery("battery", "Budrin", 30)},
          {"accessory", battery("disconnect", "Budrin")}, {"accessory", battery("connect", "Budrin")}},
         "accessory",
         {battery("battery", "Budrin", 30), battery("connect", "Budrin")}},
        {"each accessory by its own name",
         {{"accessory", battery("connect", "Dock")}, {"accessory", battery("connect", "Budrin")},
          {"accessory", battery("disconnect", "Dock")}},
         "accessory",
         {battery("connect", "Budrin"), battery("disconnect", "Dock")}},
        {"steps that leave nothing behind are not kept",
         {{"tap", {{"point", core::Array{1, 2}}}}, {"crown", {{"degrees", 90}}}},
         "tap",
         {}},
    };
    for (const auto& c : cases) {
        // A fresh object for each case, so no steps carry over.
        LastingSteps steps;
        for (const auto& s : c.played)
            steps.remember(s.action, s.fields);
        auto kept = steps.steps(c.action);
        // Stops the test on a size mismatch, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(kept.size(), c.kept.size()) << c.what;
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(*kept[i].ifDictionary(), c.kept[i]) << c.what << " #" << i;
    }
}

TEST(LastingSteps, TheOldestGoFirstBeyondTheLimit)
{
    LastingSteps steps;
    // Each name is different, so no step replaces another. With 1024 + 3 steps, A0 to A2 are
    // pushed out and A3 becomes the oldest.
    for (size_t i = 0; i < LastingSteps::kMaxSteps + 3; ++i)
        steps.remember("accessory", {{"event", "connect"}, {"accessory", "A" + std::to_string(i)}});
    auto kept = steps.steps("accessory");
    ASSERT_EQ(kept.size(), LastingSteps::kMaxSteps);
    EXPECT_EQ(kept[0].ifDictionary()->get("accessory")->stringValue(), "A3");
    steps.clear();
    EXPECT_TRUE(steps.steps("accessory").empty());
}
