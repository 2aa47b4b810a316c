// `orrin migrate` as a user runs it: watchd playing a wearer script, movarad and Transito, each run with its own
// watch root and out folder, checked through migrate.json, the wearer's log and the pictures.
#include <Core/Json.h>
#include <Core/TemporaryWatchRoot.h>
#include <UI/Image.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <tests/watchd/ClientProcess.h>

namespace fs = std::filesystem;

namespace {

std::string sourceDir() { return std::getenv("ORRIN_SOURCE_DIR") ? std::getenv("ORRIN_SOURCE_DIR") : "."; }
std::string outputDir() { return std::getenv("ORRIN_TEST_OUTPUT") ? std::getenv("ORRIN_TEST_OUTPUT") : "/tmp"; }

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

core::Value readJson(const std::string& path) { return core::Json::parse(readFile(path), nullptr); }

// The value under `key` of a dictionary, null for anything else.
core::Value at(const core::Value& value, const char* key)
{
    auto dictionary = value.ifDictionary();
    return dictionary ? dictionary->get(key).value_or(core::Value()) : core::Value();
}

std::vector<core::Value> items(const core::Value& value)
{
    return value.ifArray() ? value.ifArray()->values() : std::vector<core::Value>{};
}

void writeJson(const std::string& path, const core::Value& value)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << core::Json::write(value) << "\n";
}

// A copy of a wearer script of sim/wearers/ with two more steps: a pause of 2 s (a sheet on its way out is
// gone by then), then waiting up to `seconds` for the reset sheet's title. The wearer's log then tells whether
// the sheet was there after the script (its last step played, see sheetCame).
std::string withSheetProbe(const std::string& script, const std::string& folder, double seconds,
                           const std::string& name = {}, std::optional<double> firstHold = {})
{
    auto value = readJson(sourceDir() + "/sim/wearers/" + script);
    core::MutableDictionary copy(*value.ifDictionary());
    core::MutableArray steps(*at(value, "steps").ifArray());
    if (firstHold) {
        core::MutableDictionary first(*steps[0].ifDictionary());
        first.set("hold", core::Value(*firstHold));
        steps.removeAt(0);
        steps.insert(0, core::Value(first.build()));
    }
    steps.append(core::Value(core::Dictionary{{"action", core::Value("wait")}, {"seconds", core::Value(2.0)}}));
    steps.append(core::Value(core::Dictionary{
        {"on", core::Value(core::Dictionary{{"text", core::Value("Reset Watch?")}, {"timeout", core::Value(seconds)}})},
        {"action", core::Value("wait")},
        {"seconds", core::Value(0.1)},
    }));
    copy.set("steps", core::Value(steps.build()));
    copy.set("timeout", core::Value(120.0));
    const std::string path = folder + "/" + (name.empty() ? script : name);
    writeJson(path, core::Value(copy.build()));
    return path;
}

struct MigrateRun {
    std::string name;
    std::string out;
    std::unique_ptr<core::TemporaryWatchRoot> root;
    std::unique_ptr<ClientProcess> orrin;
    std::string output;

    core::Value record() const { return readJson(out + "/migrate.json"); }
    std::string wearerLog() const { return readFile(out + "/logs/watchd.log"); }
    std::vector<std::string> pictures() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(out + "/screenshots", ec))
            if (entry.path().extension() == ".png")
                names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Starts `orrin migrate` with a fresh watch root; `prepareRoot` may put files into the root first.
std::unique_ptr<MigrateRun> startRun(const std::string& name, std::vector<std::string> arguments,
                              const std::function<void(const std::string& root)>& prepareRoot = {})
{
    auto run = std::make_unique<MigrateRun>();
    run->name = name;
    run->out = outputDir() + "/migrate/" + name;
    fs::remove_all(run->out);
    fs::create_directories(run->out);
    run->root = std::make_unique<core::TemporaryWatchRoot>();
    if (prepareRoot)
        prepareRoot(run->root->hostPath());
    std::vector<std::string> all{"migrate", "--out", run->out, "--root", run->root->hostPath()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    run->orrin = std::make_unique<ClientProcess>(ClientProcess::buildProgram("orrin"), all, std::vector<std::string>{});
    return run;
}

void finish(MigrateRun& run)
{
    while (auto line = run.orrin->readLine(90000))
        run.output += *line + "\n";
}

bool sheetCame(const MigrateRun& run, int probeStep)
{
    const std::string log = run.wearerLog();
    return log.find("step " + std::to_string(probeStep) + " (wait): played") != std::string::npos;
}

// The share of pixels of `a` equal to those of `b` turned half a turn.
double halfTurnMatch(const ui::Image& a, const ui::Image& b)
{
    if (a.pixelWidth() != b.pixelWidth() || a.pixelHeight() != b.pixelHeight())
        return 0;
    const int w = a.pixelWidth(), h = a.pixelHeight();
    size_t same = 0;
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
        auto profile = readJson(sourceDir() + "/sim/devices/watch-regular.json");
        core::MutableDictionary copy(*profile.ifDictionary());
        copy.remove("pairing");
        writeJson(unpairedProfile, core::Value(copy.build()));
    }
    // The long migration outlasts every script; Transito ends when the migration service says it is done.
    const std::vector<std::string> slow{"--migration-seconds", "22"};
    auto with = [](std::vector<std::string> a, std::vector<std::string> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    auto invertUI = [](const std::string& root) {
        writeJson(root + "/var/mobile/Library/Preferences/com.tamber.kelo.json",
                  core::Value(core::Dictionary{{"invertUI", core::Value(true)}}));
    };

    std::vector<std::unique_ptr<MigrateRun>> runs;
    runs.push_back(startRun("reset", with(slow, {"--wearer", sourceDir() + "/sim/wearers/migrate-reset.json"})));
    runs.push_back(startRun("cancel", with(slow, {"--wearer", withSheetProbe("migrate-cancel.json", scripts, 2)})));
    runs.push_back(startRun("short-hold", with(slow, {"--wearer", withSheetProbe("migrate-short-hold.json", scripts, 14)})));
    runs.push_back(startRun("sheet", with(slow, {"--wearer", withSheetProbe("migrate-short-hold.json", scripts, 14,
                                                                            "hold-10.5.json", 10.5)})));
    runs.push_back(startRun("unpaired", with(slow, {"--device", unpairedProfile, "--wearer",
                                                    withSheetProbe("migrate-short-hold.json", scripts, 14)})));
    runs.push_back(startRun("failing-registry", with(slow, {"--device", "watch-faulty", "--wearer",
                                                            sourceDir() + "/sim/wearers/migrate-reset.json"})));
    runs.push_back(startRun("migration-end", {"--migration-seconds", "3"}));
    runs.push_back(startRun("upright", {"--migration-seconds", "3"}));
    runs.push_back(startRun("invert-ui", {"--migration-seconds", "3"}, invertUI));
    for (auto& run : runs)
        finish(*run);
    std::map<std::string, const MigrateRun*> byName;
    for (auto& run : runs)
        byName[run->name] = run.get();

    for (auto& run : runs) {
        SCOPED_TRACE(run->name + "\n" + run->output);
        auto record = run->record();
        ASSERT_TRUE(record.isDictionary());
        EXPECT_EQ(at(at(record, "transito"), "exitStatus"), core::Value(0));
        EXPECT_EQ(at(at(record, "transito"), "endedByItself"), core::Value(true)) << "the migration's end ends Transito";
        EXPECT_FALSE(run->pictures().empty());
        EXPECT_EQ(run->output.find("is gone"), std::string::npos) << "orrin leaves watchd before stopping it";
    }

    {
        const MigrateRun& reset = *byName["reset"];
        SCOPED_TRACE(reset.output);
        auto record = reset.record();
        auto requests = items(at(record, "registryRequests"));
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(at(requests[0], "began"), core::Value(true));
        EXPECT_EQ(at(at(record, "eraseRecord"), "unpairedDevice"), core::Value("7D1C0B5E-PAIR-0001"));
        EXPECT_TRUE(at(record, "pairingRecord").isDictionary());
        EXPECT_TRUE(at(at(record, "pairingRecord"), "activeDevice").isNull());
        EXPECT_FALSE(fs::exists(reset.root->hostPath() + "/var/mobile"));
    }
    {
        const MigrateRun& faulty = *byName["failing-registry"];
        SCOPED_TRACE(faulty.output);
        auto record = faulty.record();
        auto requests = items(at(record, "registryRequests"));
        ASSERT_EQ(requests.size(), 2u) << "with the device, then without";
        for (const auto& request : requests)
            EXPECT_EQ(at(request, "began"), core::Value(false));
        EXPECT_TRUE(at(record, "eraseRecord").isNull());
        EXPECT_NE(readFile(faulty.out + "/logs/Transito.log").find("showing the migration progress again"), std::string::npos)
            << "the logo goes and the progress comes back";
    }
    for (const char* name : {"cancel", "sheet", "short-hold", "unpaired", "migration-end"}) {
        SCOPED_TRACE(name);
        auto record = byName[name]->record();
        EXPECT_TRUE(at(record, "eraseRecord").isNull());
        EXPECT_TRUE(items(at(record, "registryRequests")).empty());
    }
    EXPECT_NE(byName["cancel"]->wearerLog().find("(tap): played"), std::string::npos) << "the cancel row was on the sheet";
    EXPECT_FALSE(sheetCame(*byName["cancel"], 4)) << "after the cancel row the sheet is gone";
    EXPECT_TRUE(sheetCame(*byName["sheet"], 3)) << "a hold of 10.5 s brings the sheet";
    EXPECT_FALSE(sheetCame(*byName["short-hold"], 3)) << "9.9 s is short of the hold";
    EXPECT_FALSE(sheetCame(*byName["unpaired"], 3)) << "no sheet without a paired device";

    auto upright = byName["upright"]->pictures();
    auto inverted = byName["invert-ui"]->pictures();
    ASSERT_FALSE(upright.empty());
    ASSERT_FALSE(inverted.empty());
    auto a = ui::Image::fromFile(upright.front(), 1);
    auto b = ui::Image::fromFile(inverted.front(), 1);
    ASSERT_TRUE(a && b);
    EXPECT_GT(halfTurnMatch(*a, *b), 0.99) << "with invertUI the screen is drawn half a turn round";
    EXPECT_LT(halfTurnMatch(*a, *a), 0.99) << "the first picture is not symmetric under a half turn";
}
