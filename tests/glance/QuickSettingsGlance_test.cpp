// `orrin glance quicksettings` as a user runs it, with each wearer script of sim/wearers/ on the watches it was
// written for: what the glance switched, asked or opened, read from glance.json and the shell's log.
#include <gtest/gtest.h>
#include <tests/support/OrrinRun.h>

using namespace orrintest;

namespace {

// One row pairs a wearer script with a watch. The same script may appear in several rows with
// different checks, because its outcome can depend on the device. The check receives the parsed
// glance.json and the text of the shellhost log.
struct Case {
    const char* name;
    const char* device;
    const char* script;
    const char* probe = nullptr;   // a text that must be on the screen after the script
    std::function<void(const core::Value& record, const std::string& log)> check;
};

// What changed in the settings the glance switches, as "key: before -> after".
std::vector<std::string> changes(const core::Value& record)
{
    std::vector<std::string> out;
    auto before = at(record, "before"), after = at(record, "after");
    if (!after.ifDictionary())
        return out;
    // The walk follows the keys of "after", so a setting found only in "before" is not listed.
    // With ringerState 1 before and 0 after, the entry reads "ringerState: 1 -> 0". Equal values
    // add nothing, and the entries come in the order in which the dictionary yields its keys.
    for (const auto& [key, value] : *after.ifDictionary())
        if (!(at(before, key.c_str()) == value))
            out.push_back(key + ": " + core::Json::write(at(before, key.c_str())) + " -> " + core::Json::write(value));
    return out;
}

// Flattens a recorded list to plain strings, keeping its order, so that a check can compare the
// whole list at once and a failure prints both sides.
std::vector<std::string> texts(const core::Value& list)
{
    std::vector<std::string> out;
    for (const auto& item : items(list))
        out.push_back(item.description());
    return out;
}

// Each entry becomes "key=value" in recorded order. Two presses of one button therefore stay two
// entries, told apart by the value after the equals sign.
std::vector<std::string> statistics(const core::Value& record)
{
    std::vector<std::string> out;
    for (const auto& item : items(at(record, "statistics")))
        out.push_back(at(item, "key").stringValue() + "=" + at(item, "value").description());
    return out;
}

using Strings = std::vector<std::string>;

}

TEST(QuickSettingsGlance, EachWearerScriptGivesItsOutcomeOnTheWatchesItIsFor)
{
    // Shared by the rows whose script must leave the settings as they were. It compares with an
    // empty list, so one changed key is enough to fail.
    auto noChange = [](const core::Value& r, const std::string&) { EXPECT_EQ(changes(r), Strings{}); };
    const std::vector<Case> cases = {
        {"airplane", "watch-regular", "glance-airplane.json", nullptr,
         [](const core::Value& r, const std::string& log) {
             // The order counts: the press that switches on reports 1 and must come before the one
             // that reports 0. Since the mode ends where it began, comparing "before" with "after"
             // cannot show that it was ever switched, so the statistics and the log have to.
             EXPECT_EQ(statistics(r), (Strings{"com.tamber.Quickdeck.AirplaneModeButtonPressed=1",
                                               "com.tamber.Quickdeck.AirplaneModeButtonPressed=0"}));
             EXPECT_NE(log.find("airplane mode now ON"), std::string::npos);
             EXPECT_EQ(changes(r), Strings{}) << "on, then off again";
         }},
        {"airplane-compact", "watch-compact", "glance-airplane.json", nullptr,
         [](const core::Value& r, const std::string& log) {
             EXPECT_NE(log.find("airplane mode now OFF"), std::string::npos);
             EXPECT_EQ(statistics(r).size(), 2u);
         }},
        {"dnd", "watch-regular", "glance-dnd.json", nullptr,
         [](const core::Value& r, const std::string&) { EXPECT_EQ(changes(r), Strings{"doNotDisturb: false -> true"}); }},
        {"dnd-compact", "watch-compact", "glance-dnd.json", nullptr,
         [](const core::Value& r, const std::string&) { EXPECT_EQ(changes(r), Strings{"doNotDisturb: false -> true"}); }},
        {"silent", "watch-regular", "glance-silent.json", nullptr,
         [](const core::Value& r, const std::string&) {
             // The whole list is compared, so a second setting changed along with the ringer would
             // fail the case.
             EXPECT_EQ(changes(r), Strings{"ringerState: 1 -> 0"});
             auto posts = items(at(r, "systemWidePosts"));
             ASSERT_EQ(posts.size(), 1u);
             EXPECT_EQ(at(posts[0], "name"), core::Value("com.tamber.lobbor.ringerstate"));
             EXPECT_EQ(at(posts[0], "state"), core::Value(0));
         }},
        {"silent-compact", "watch-compact", "glance-silent.json", nullptr,
         [](const core::Value& r, const std::string&) { EXPECT_EQ(changes(r), Strings{"ringerState: 1 -> 0"}); }},
        {"theater-confirmed", "watch-regular", "glance-theater-confirm.json", nullptr,
         [](const core::Value& r, const std::string&) {
             // Theater mode changes several settings at once. Each expected entry is looked up by
             // itself, so neither the order of the entries nor a further change matters, and the
             // message names the one that is absent.
             auto changed = changes(r);
             for (const char* c : {"theaterMode: false -> true", "wakeGestureDisallowed: false -> true",
                                   "theaterConfirmationSeen: false -> true", "ringerState: 1 -> 0"})
                 EXPECT_NE(std::find(changed.begin(), changed.end(), c), changed.end()) << c;
         }},
        {"theater-confirmed-compact", "watch-compact", "glance-theater-confirm.json", nullptr,
         [](const core::Value& r, const std::string&) {
             auto changed = changes(r);
             EXPECT_NE(std::find(changed.begin(), changed.end(), "theaterMode: false -> true"), changed.end());
         }},
        {"theater-crown", "watch-regular", "glance-theater-crown.json", nullptr, noChange},
        {"theater-crown-compact", "watch-compact", "glance-theater-crown.json", nullptr, noChange},
        {"ping-answered", "watch-regular", "glance-ping.json", nullptr,
         [](const core::Value& r, const std::string& log) {
             // The regular and the compact watch play the same script, and both must record one
             // "sound" ping. They differ in the log: here the response must appear and the timeout
             // must not, while on the compact watch it is the other way round.
             EXPECT_EQ(texts(at(r, "pings")), Strings{"sound"});
             EXPECT_NE(log.find("pingButtonState is now ON"), std::string::npos);
             EXPECT_NE(log.find("Got Ping Response from Companion: 0"), std::string::npos);
             EXPECT_EQ(log.find("did not reply in time"), std::string::npos);
             EXPECT_LT(log.find("pingButtonState is now ON"), log.rfind("pingButtonState is now OFF"));
         }},
        {"ping-timed-out", "watch-compact", "glance-ping.json", nullptr,
         [](const core::Value& r, const std::string& log) {
             EXPECT_EQ(texts(at(r, "pings")), Strings{"sound"});
             EXPECT_NE(log.find("Companion did not reply in time."), std::string::npos);
             EXPECT_EQ(log.find("Got Ping Response"), std::string::npos);
             EXPECT_LT(log.find("pingButtonState is now ON"), log.rfind("pingButtonState is now OFF"));
         }},
        {"route-picked", "watch-regular", "glance-route-pass.json", nullptr,
         [](const core::Value& r, const std::string&) {
             // routePicks holds what the wearer tapped and pickedRoute what the watch ended up
             // using. Here the pick succeeds, so the route becomes "Buds".
             EXPECT_EQ(texts(at(r, "routePicks")), Strings{"route-1"});
             EXPECT_EQ(at(r, "pickedRoute"), core::Value("Buds"));
         }},
        {"route-failing", "watch-regular", "glance-route-fail.json", "Connection Failed",
         [](const core::Value& r, const std::string&) {
             // The tap is recorded although the connection fails, and the route stays "Watch". The
             // row's probe text checks that the failure was also shown on the screen.
             EXPECT_EQ(texts(at(r, "routePicks")), Strings{"route-2"});
             EXPECT_EQ(at(r, "pickedRoute"), core::Value("Watch"));
         }},
        {"route-silent", "watch-regular", "glance-route-timeout.json", "Connection Failed",
         [](const core::Value& r, const std::string&) {
             // Same outcome as the failing route, reached with another script and another pick, so
             // a route that fails and this one must look alike to the wearer.
             EXPECT_EQ(texts(at(r, "routePicks")), Strings{"route-3"});
             EXPECT_EQ(at(r, "pickedRoute"), core::Value("Watch"));
         }},
        {"route-none", "watch-faulty", "glance-route-none.json", nullptr,
         [](const core::Value& r, const std::string&) {
             EXPECT_EQ(texts(at(r, "openedLocations")), Strings{"settings:root=Bluetooth"});
         }},
        {"route-compact", "watch-compact", "glance-route-compact.json", nullptr,
         [](const core::Value& r, const std::string&) { EXPECT_EQ(at(r, "pickedRoute"), core::Value("Buds")); }},
        {"water-lock", "watch-regular", "glance-waterlock.json", nullptr,
         [](const core::Value& r, const std::string&) {
             EXPECT_EQ(changes(r), Strings{"waterLock: false -> true"});
             EXPECT_EQ(at(r, "navigations"), core::Value(1));
         }},
        {"lock", "watch-regular", "glance-lock.json", nullptr,
         [](const core::Value& r, const std::string&) {
             EXPECT_EQ(changes(r), Strings{"deviceLocked: false -> true"});
             EXPECT_EQ(at(r, "lockCount"), core::Value(1));
         }},
        {"swipe-down", "watch-regular", "glance-route-swipe-down.json", nullptr,
         [](const core::Value& r, const std::string&) {
             // The empty pick list matters as much as the two states: the swipe must hide the
             // glance without being taken for a tap on a route.
             EXPECT_EQ(texts(at(r, "glance")), (Strings{"shown", "hidden"}));
             EXPECT_EQ(texts(at(r, "routePicks")), Strings{});
         }},
    };

    // Scripts with a probe are written under the output folder, which leaves those in sim/wearers/
    // unchanged.
    const std::string scripts = outputDir() + "/glance-quicksettings/scripts";
    auto runs = runEachCase(cases, [&scripts](const Case& c) {
        std::string script = sourceDir() + "/sim/wearers/" + c.script;
        if (c.probe) {
            // Named after the case and not after the script, so rows that share a script cannot
            // overwrite each other's copy.
            std::string probed = scripts + "/" + c.name + ".json";
            writeJson(probed, withTextProbe(readJson(script), c.probe, 3, 0));
            script = probed;
        }
        return OrrinRun::start("glance-quicksettings", c.name, {"glance", "quicksettings"},
                               {"--device", c.device, "--wearer", script});
    });

    // runs[i] belongs to cases[i], so the results must stay in the order of the table.
    for (size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        const auto& run = *runs[i];
        SCOPED_TRACE(std::string(c.name) + "\n" + run.output);
        auto record = readJson(run.out + "/glance.json");
        // A failed ASSERT here leaves the whole test, and the cases after it go unchecked. An
        // ASSERT inside a row's check only leaves that lambda, and the loop goes on with the next
        // case.
        ASSERT_TRUE(record.isDictionary());
        auto wearer = at(record, "wearer");
        EXPECT_EQ(at(wearer, "finished"), core::Value(true));
        EXPECT_EQ(at(wearer, "error"), core::Value(""));
        // The text probe is judged here as well: it is played as one more step of the script, and
        // no other line looks at it.
        for (const auto& step : texts(at(wearer, "played")))
            EXPECT_EQ(step.find("skipped"), std::string::npos) << step << ": every step found what it waited for";
        EXPECT_FALSE(run.pictures().empty());
        c.check(record, run.log("shellhost"));
    }
}
