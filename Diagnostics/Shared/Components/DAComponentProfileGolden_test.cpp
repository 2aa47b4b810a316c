// The whole profile answer of each shipped simulated watch, against its checked-in JSON. Run with
// ORRIN_UPDATE_GOLDEN=1 to write the files anew after an intended change (then review the difference).
#include <Core/Json.h>
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Components/DABatteryShutdownLog.h>
#include <Diagnostics/Shared/Components/DAComponentManager.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

const core::Date kNow = core::Date::fromTimeIntervalSince1970(1767225600);   // 2026-01-01T00:00:00Z

core::Date at(double seconds)
{
    return core::Date::fromTimeIntervalSince1970(seconds);
}

DAGeneralLogRecord shutdown(double date, const std::string& serial, int cycle)
{
    return {at(date), DABatteryShutdownLog::kRecordType,
            {serial, "12.5", "29", "81", "131", "296", "297", "289", "290", "36", "40", std::to_string(cycle), "-1480",
             "3600", "3581", "3605", "-812", "-790", "4", "1024", "98", "118;120;-3;40000", "-750;-802"}};
}

// The same general log on every watch: shutdown records of the regular and the compact watch's batteries and
// of a battery none of them has.
bool seedGeneralLog()
{
    return writeRootGeneralLog(at(1760000000), at(1765000000),
                               {shutdown(1765500000, "F8Y1234ABCDEFG", 210), shutdown(1765600000, "F8Y0000OTHER01", 5),
                                shutdown(1766000000, "F8Y5678ABCDEFG", 211), shutdown(1766100000, "F8Y1234ABCDEFG", 212)});
}

// The time zone follows the host running the test; everything else is fixed by the virtual clock.
core::Array masked(const core::Array& profile)
{
    core::MutableArray out;
    for (const auto& entry : profile) {
        core::MutableDictionary d(*entry.ifDictionary());
        if (d.contains("localTimeZone"))
            d.set("localTimeZone", "<local time zone>");
        out.append(d.build());
    }
    return out.build();
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios_base::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ProfileGolden : public ::testing::TestWithParam<const char*> {};

}

TEST_P(ProfileGolden, MatchesTheCheckedInProfile)
{
    const std::string watchName = GetParam();
    core::TemporaryWatchRoot root;
    core::VirtualTime time(kNow);   // before loading: the profile's uptime counts back from now
    DAProbeFixture fixture;
    ASSERT_EQ(DAProbeFixture::loadProfile(watchName + ".json"), nullptr);
    ASSERT_TRUE(seedGeneralLog());

    auto manager = DAComponentManager::create();
    const std::string actual = core::Json::write(masked(manager->profile()), {.pretty = true}) + "\n";
    const std::string golden =
        DAProbeFixture::sourceDir() + "/Diagnostics/Shared/Components/testdata/profiles/" + watchName + ".profile.json";

    if (const char* update = std::getenv("ORRIN_UPDATE_GOLDEN"); update && std::string(update) == "1") {
        std::ofstream(golden, std::ios_base::binary) << actual;
        GTEST_SKIP() << "wrote " << golden;
    }
    if (const char* out = std::getenv("ORRIN_TEST_OUTPUT")) {
        std::filesystem::create_directories(out);
        std::ofstream(std::string(out) + "/" + watchName + ".profile.json", std::ios_base::binary) << actual;
    }
    const std::string expected = readFile(golden);
    ASSERT_FALSE(expected.empty()) << golden;
    EXPECT_EQ(actual, expected) << "the profile of " << watchName << " differs from " << golden;

    // A second call probes again and answers the same.
    EXPECT_EQ(core::Json::write(masked(manager->profile()), {.pretty = true}) + "\n", actual);
}

INSTANTIATE_TEST_SUITE_P(ShippedWatches, ProfileGolden, ::testing::Values("watch-regular", "watch-compact", "watch-faulty"),
                         [](const auto& info) {
                             std::string name = info.param;
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });
