// `orrin migrate` as a user runs it: watchd playing a wearer script, movarad and Transito, each run with its own
// watch root and out folder, checked through migrate.json, the wearer's log and the pictures.
#include <algorithm>
#include <UI/Image.h>
#include <gtest/gtest.h>
#include <optional>
#include <tests/support/OrrinRun.h>

using namespace orrintest;
namespace fs = std::filesystem;

namespace {

// A copy of a wearer script of sim/wearers/ that looks for the reset sheet's title at its end (see sheetCame),
// its first hold changed when given.
std::string withSheetProbe(const std::string& script, const std::string& folder, double seconds,
                           const std::string& name = {}, std::optional<double> firstHold = {})
{
    auto value = readJson(sourceDir() + "/sim/wearers/" + script);
    // The values are edited through mutable copies, from the inside out: the first step gets its
    // new hold, the step list is rebuilt around it, then the script around the list. The script
    // must have a "steps" array that starts with a dictionary.
    if (firstHold) {
        core::MutableArray steps(*at(value, "steps").ifArray());
        core::MutableDictionary first(*steps[0].ifDictionary());
        first.set("hold", core::Value(*firstHold));
        steps.removeAt(0);
        steps.insert(0, core::Value(first.build()));
        core::MutableDictionary copy(*value.ifDictionary());
        copy.set("steps", core::Value(steps.build()));
        value = core::Value(copy.build());
    }
    // A changed script needs a name of its own. The 10.5 s variant goes to hold-10.5.json, so it
    // does not replace the copy of migrate-short-hold.json that keeps the original hold.
    const std::string path = folder + "/" + (name.empty() ? script : name);
    writeJson(path, withTextProbe(value, "Reset Watch?", seconds));
    return path;
}

// The probe is a wait step, and it counts as played only if the title was found. probeStep is its
// number in the log, for example "step 3 (wait): played", so it must be adjusted when a step is
// added to or removed from the script before it.
bool sheetCame(const OrrinRun& run, int probeStep)
{
    const std::string log = run.log("watchd");
    return log.find("step " + std::to_string(probeStep) + " (wait): played") != std::string::npos;
}

// The share of pixels of `a` equal to those of `b` turned half a turn.
double halfTurnMatch(const ui::Image& a, const ui::Image& b)
{
    // Pictures of different sizes have no matching pixels to compare, so they count as no match.
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return 0;
    const int w = a.pixelWidth(), h = a.pixelHeight();
    size_t same = 0;
    // Pixel (x, y) is compared with (w-1-x, h-1-y). In a 4 by 3 image, (0, 0) at index 0 meets (3,
    // 2) at index 2*4+3 = 11. The cast comes before the multiplication, so the index is computed
    // in size_t and not in int.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            same += a.data()[static_cast<size_t>(y) * w + x] == b.data()[static_cast<size_t>(h - 1 - y) * w + (w - 1 - x)];
    return static_cast<double>(same) / (static_cast<double>(w) * h);
}

}

TEST(MigrateCommand, EachWearerScriptAndWatchGivesItsOutcome)
{
    const std::string scripts = outputDir() + "/migrate/scripts";
    const std::string unpairedProfile = outputDir() + "/migrate/watch-unpaired.json";
    {
        // Derived from the regular watch, so that the absent pairing is the only difference
        // between the two profiles.
        auto profile = readJson(sourceDir() + "/sim/devices/watch-regular.json");
        core::MutableDictionary copy(*profile.ifDictionary());
        copy.remove("pairing");
        writeJson(unpairedProfile, core::Value(copy.build()));
    }
    // The long migration outlasts every script; Transito ends when the migration service says it is done.
    const std::vector<std::string> slow{"--migration-seconds", "22"};
    // Takes its first list by value, so "slow" stays unchanged and can be extended again for the
    // next run.
    auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // Handed to start() as prepareRoot, which gives it the run's own root. The preference
    // therefore affects that run alone.
    auto invertUI = [](const std::string& root) {
        writeJson(root + "/var/mobile/Library/Preferences/com.tamber.kelo.json",
                  core::Value(core::Dictionary{{"invertUI", core::Value(true)}}));
    };

    auto start = [](const std::string& name, const std::vector<std::string>& arguments,
                    const std::function<void(const std::string&)>& prepareRoot = {}) {
        return OrrinRun::start("migrate", name, {"migrate"}, arguments, prepareRoot);
    };
    // All runs are started before the first finish(), so their real-time waits overlap instead of
    // adding up.
    std::vector<std::unique_ptr<OrrinRun>> runs;
    runs.push_back(start("reset", with(slow, {"--wearer", sourceDir() + "/sim/wearers/migrate-reset.json"})));
    runs.push_back(start("cancel", with(slow, {"--wearer", withSheetProbe("migrate-cancel.json", scripts, 2)})));
    runs.push_back(start("short-hold", with(slow, {"--wearer", withSheetProbe("migrate-short-hold.json", scripts, 14)})));
    runs.push_back(start("sheet", with(slow, {"--wearer", withSheetProbe("migrate-short-hold.json", scripts, 14,
                                                                            "hold-10.5.json", 10.5)})));
    runs.push_back(start("unpaired", with(slow, {"--device", unpairedProfile, "--wearer",
                                                    withSheetProbe("migrate-short-hold.json", scripts, 14)})));
    runs.push_back(start("failing-registry", with(slow, {"--device", "watch-faulty", "--wearer",
                                                            sourceDir() + "/sim/wearers/migrate-reset.json"})));
    runs.push_back(start("migration-end", {"--migration-seconds", "3"}));
    runs.push_back(start("upright", {"--migration-seconds", "3"}));
    runs.push_back(start("invert-ui", {"--migration-seconds", "3"}, invertUI));
    for (auto& run : runs)
        run->finish();
    // The pointers refer to objects owned by "runs", which has to stay alive and keep them. Run
    // names must be unique, and a name looked up below must be one started above, since operator[]
    // would add a null entry for an unknown one.
    std::map<std::string, const OrrinRun*> byName;
    for (auto& run : runs)
        byName[run->name] = run.get();

    for (auto& run : runs) {
        SCOPED_TRACE(run->name + "\n" + run->output);
        auto record = readJson(run->out + "/migrate.json");
        ASSERT_TRUE(record.isDictionary());
        EXPECT_EQ(at(at(record, "transito"), "exitStatus"), core::Value(0));
        EXPECT_EQ(at(at(record, "transito"), "endedByItself"), core::Value(true)) << "the migration's end ends Transito";
        EXPECT_FALSE(run->pictures().empty());
        EXPECT_EQ(run->output.find("is gone"), std::string::npos) << "orrin leaves watchd before stopping it";
    }

    {
        // A completed reset shows in four places: one registry request that began, an erase record
        // naming the unpaired device, a pairing record without an active device, and a root whose
        // /var/mobile is gone.
        const OrrinRun& reset = *byName["reset"];
        SCOPED_TRACE(reset.output);
        auto record = readJson(reset.out + "/migrate.json");
        auto requests = items(at(record, "registryRequests"));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(at(requests[0], "began"), core::Value(true));
        EXPECT_EQ(at(at(record, "eraseRecord"), "unpairedDevice"), core::Value("7D1C0B5E-PAIR-0001"));
        // Checked first, so that the null activeDevice below means an emptied pairing and not an
        // absent record.
        EXPECT_TRUE(at(record, "pairingRecord").isDictionary());
        EXPECT_TRUE(at(at(record, "pairingRecord"), "activeDevice").isNull());
        EXPECT_FALSE(fs::exists(reset.root->hostPath() + "/var/mobile"));
    }
    {
        const OrrinRun& faulty = *byName["failing-registry"];
        SCOPED_TRACE(faulty.output);
        auto record = readJson(faulty.out + "/migrate.json");
        auto requests = items(at(record, "registryRequests"));
        // A refused request is tried once more, so two entries are expected, and neither may have
        // begun. With both refused, nothing may be erased.
        ASSERT_EQ(requests.size(), 2u) << "with the device, then without";
        for (const auto& request : requests)
            EXPECT_EQ(at(request, "began"), core::Value(false));
        EXPECT_TRUE(at(record, "eraseRecord").isNull());
        EXPECT_NE(faulty.log("Transito").find("showing the migration progress again"), std::string::npos)
            << "the logo goes and the progress comes back";
    }
    // None of these runs confirms a reset. That includes "sheet", where the sheet does come up, so
    // showing it must not start anything by itself.
    for (const char* name : {"cancel", "sheet", "short-hold", "unpaired", "migration-end"}) {
        SCOPED_TRACE(name);
        auto record = readJson(byName[name]->out + "/migrate.json");
        EXPECT_TRUE(at(record, "eraseRecord").isNull());
        EXPECT_TRUE(items(at(record, "registryRequests")).empty());
    }
    // The two cancel checks belong together: the played tap proves that the sheet was there, and
    // only then does the probe's failure mean that it went away.
    EXPECT_NE(byName["cancel"]->log("watchd").find("(tap): played"), std::string::npos) << "the cancel row was on the sheet";
    EXPECT_FALSE(sheetCame(*byName["cancel"], 4)) << "after the cancel row the sheet is gone";
    EXPECT_TRUE(sheetCame(*byName["sheet"], 3)) << "a hold of 10.5 s brings the sheet";
    EXPECT_FALSE(sheetCame(*byName["short-hold"], 3)) << "9.9 s is short of the hold";
    EXPECT_FALSE(sheetCame(*byName["unpaired"], 3)) << "no sheet without a paired device";

    auto upright = byName["upright"]->pictures();
    auto inverted = byName["invert-ui"]->pictures();
    ASSERT_FALSE(upright.empty());
    ASSERT_FALSE(inverted.empty());
    // The two runs take their pictures at moments of their own (a loaded machine shifts them), so the progress
    // shown differs: some picture of the inverted run shows a state of the upright one half a turn round. Only
    // upright pictures that a half turn changes count (a blank screen would match anything of its kind).
    double best = 0;
    size_t asymmetric = 0;
    // Every upright picture that counts is tried against every inverted one, and the best share
    // found decides.
    for (const auto& uprightPicture : upright) {
        auto a = ui::Image::fromFile(uprightPicture, 1);
        ASSERT_TRUE(a);
        // The limit is the same as in the final check. A picture kept here matches its own half
        // turn by less than 0.99, so an inverted run that drew that same picture upright would
        // score below 0.99 as well and could not pass with it.
        if (halfTurnMatch(*a, *a) >= 0.99)
            continue;
        ++asymmetric;
        for (const auto& invertedPicture : inverted) {
            auto b = ui::Image::fromFile(invertedPicture, 1);
            ASSERT_TRUE(b);
            best = std::max(best, halfTurnMatch(*a, *b));
        }
    }
    // If every upright picture were skipped, "best" would stay 0. This check tells that case apart
    // from a screen that was not turned.
    EXPECT_GT(asymmetric, 0u) << "the upright run shows a screen a half turn changes";
    EXPECT_GT(best, 0.99) << "with invertUI the screen is drawn half a turn round";
}
