/*
 * Checks the system component against faked platform services: one test fills every source, one
 * fills none, and the rest take single getters through their edge cases. DAProbeFixture holds the
 * fakes for device answers, telephony, shell, system, bundles and files, and must be alive while
 * the component is asked. Tests that depend on the time also hold a virtual clock. The component
 * keeps no values, so one instance can be asked again after a fake changes.
 */
#include <Core/Preferences.h>
#include <Core/VirtualClock.h>
#include <Diagnostics/Shared/Components/DASystemComponent.h>
#include <Diagnostics/Shared/Components/testing/DAProbeFixture.h>
#include <gtest/gtest.h>

namespace {

// The virtual clock starts here on a whole second, so localTime has an exact expected text.
const core::Date kStart = core::Date::fromTimeIntervalSince1970(1767225600);   // 2026-01-01T00:00:00Z

core::Date at(double seconds)
{
    return core::Date::fromTimeIntervalSince1970(seconds);
}

// The profile's own keys in the order they are set. "type" and "serialNumber" are left out because
// they follow at the end.
const std::vector<std::string> kOwnKeys = {
    "systemUptime", "chipid", "deviceName", "deviceColor", "enclosureMaterial", "deviceType", "deviceVersion",
    "deviceInverted", "cpuArchitecture", "carrierName", "currentStandbyTime", "duid", "modelNumber",
    "carrierBundleVersion", "currentUsageTime", "systemBuild", "diagnosticsBuild", "systemVersion",
    "deviceSerialNumber", "diagnosticsVersion", "lastRestoreDate", "lastUpdateDate", "lastEraseDate",
    "setupCompletedDate", "localTimeZone", "localTime", "marketingVersion", "inDiagnosticsMode",
};

}

// Gives each source a distinct value where two keys could be mixed up, such as the two product
// versions and the two bundle versions.
TEST(DASystemComponent, AFullWatchFillsEveryKey)
{
    core::TemporaryWatchRoot root;
    core::VirtualTime time(kStart);
    DAProbeFixture watch;
    auto& a = *watch.answers;
    a.setAnswer("SerialNumber", "FH7XK0QJHF9X");
    // Written with capital digits, but expected back in lowercase.
    a.setAnswer("ChipUniqueID", int64_t(0x1234567890ABCDF0));
    a.setAnswer("UserAssignedDeviceName", "Ada's Watch");
    a.setAnswer("DeviceColor", "space gray");
    a.setAnswer("DMin", core::Dictionary{{"2", 5}});
    a.setAnswer("ProductType", "Watch7,2");
    a.setAnswer("ProductVersion", "11.2");
    a.setAnswer("BuildVersion", "22S5511c");
    a.setAnswer("CPUArchitecture", "arm64_32");
    a.setAnswer("DeviceUniqueID", "00008301-0012345678901234");
    a.setAnswer("ModelNumber", "MKUQ3LL/A");
    watch.telephony->setSubscriberCarrierName(std::string("Orbitel"));
    watch.lobbor->setRunning(true);
    // Usage comes first and standby second. Both values are exact as floats, so their texts show
    // no rounding.
    watch.lobbor->setTimes(9360.5f, 51840.0f);
    watch.system->setVersionDictionary(core::Dictionary{{"ProductVersion", "11.2.1"}, {"MarketingVersion", "11.2"}});
    // Boot lies 273600 s before the start of the clock, plus 250000 us, which gives an uptime of
    // 273600 - 0.25 = 273599.75 s.
    watch.system->setBootTime(services::BootTime{1767225600 - 273600, 250000});
    watch.bundles->setInfo("main", core::Dictionary{{"BundleVersion", "412.3.1"}, {"BundleShortVersionString", "4.12"}});
    watch.bundles->setInfo("/var/user/Library/CarrierSettings.bundle", core::Dictionary{{"BundleVersion", "47.0.12"}});
    watch.files->setCreationDate("/var/sys/root/", at(1756684800));
    // The first date returns as lastRestoreDate and the second as lastUpdateDate. This is an
    // ASSERT because the expectations on both mean nothing if the log was not written.
    ASSERT_TRUE(writeRootGeneralLog(at(1760000000), at(1765000000), {}));
    // Stored as a date object here; the text form has its own row in the setup test.
    core::Preferences::forDomain("com.tamber.ostrelbuddy")->setValue("SetupLastExit", at(1756690000));

    // The profile is taken only after all fakes are filled, since it reads them at that moment.
    auto entry = DASystemComponent().profile()->build();
    std::vector<std::string> keys = kOwnKeys;
    keys.push_back("type");
    keys.push_back("serialNumber");
    EXPECT_EQ(entry.keys(), keys);

    // The time zone depends on the machine running the test, so its row repeats the actual value
    // and the real check follows after the loop.
    const core::Dictionary expected{
        {"systemUptime", "273599.75"},
        {"chipid", "1234567890abcdf0"},
        {"deviceName", "Ada's Watch"},
        {"deviceColor", "space gray"},
        {"enclosureMaterial", "Stainless Steel"},
        {"deviceType", "Watch7,2"},
        {"deviceVersion", "11.2"},
        {"deviceInverted", false},
        {"cpuArchitecture", "arm64_32"},
        {"carrierName", "Orbitel"},
        {"currentStandbyTime", "51840"},
        {"duid", "00008301-0012345678901234"},
        {"modelNumber", "MKUQ3LL/A"},
        {"carrierBundleVersion", "47.0.12"},
        {"currentUsageTime", "9360.5"},
        {"systemBuild", "22S5511c"},
        {"diagnosticsBuild", "412.3.1"},
        {"systemVersion", "11.2.1"},
        {"deviceSerialNumber", "FH7XK0QJHF9X"},
        {"diagnosticsVersion", "4.12"},
        {"lastRestoreDate", "2025-10-09T08:53:20Z"},
        {"lastUpdateDate", "2025-12-06T05:46:40Z"},
        {"lastEraseDate", "2025-09-01T00:00:00Z"},
        {"setupCompletedDate", "2025-09-01T01:26:40Z"},
        {"localTimeZone", entry.get("localTimeZone").value_or(nullptr)},
        {"localTime", "2026-01-01T00:00:00Z"},
        {"marketingVersion", "11.2"},
        {"inDiagnosticsMode", false},
        {"type", "System"},
        {"serialNumber", "FH7XK0QJHF9X"},
    };
    for (const auto& [key, value] : expected)
        EXPECT_EQ(entry.get(key), value) << key;
    // Must stop the test on failure, because the next line dereferences the text pointer.
    ASSERT_TRUE(entry.get("localTimeZone")->isString());
    EXPECT_FALSE(entry.get("localTimeZone")->ifString()->empty());
}

// With no source filled, a key must still be there, holding its fallback or the null value.
TEST(DASystemComponent, AnEmptyWatchStillGivesEveryKey)
{
    core::TemporaryWatchRoot root;
    core::VirtualTime time(kStart);
    DAProbeFixture watch;
    auto entry = DASystemComponent().profile()->build();
    // The 28 own keys plus "type" and "serialNumber".
    EXPECT_EQ(entry.size(), 30u);
    // Only keys whose fallback is not null are listed. Missing battery times show as "-1", while a
    // missing uptime or chip shows as "0".
    const core::Dictionary fallbacks{
        {"systemUptime", "0"},           {"chipid", "0"},           {"deviceInverted", false},
        {"currentStandbyTime", "-1"},    {"currentUsageTime", "-1"}, {"localTime", "2026-01-01T00:00:00Z"},
        {"inDiagnosticsMode", false},    {"type", "System"},
    };
    for (const auto& key : kOwnKeys) {
        // The zone name comes from the machine and not from a fake, so it has no fixed fallback.
        if (key == "localTimeZone")
            continue;
        // A key absent from the profile would give an empty optional, which is unequal to the null
        // value, so this tells a dropped key from one without a value.
        EXPECT_EQ(entry.get(key), fallbacks.get(key).value_or(nullptr)) << key;
    }
    EXPECT_EQ(entry.get("serialNumber"), core::Value::null());
    EXPECT_EQ(entry.get("deviceSerialNumber"), core::Value::null());
}

// Tests the code table directly first, then the way from the device answer to the name.
TEST(DASystemComponent, EnclosureMaterials)
{
    struct Case {
        int64_t code;
        std::optional<std::string> text;
    };
    // The last four rows have no name: 6 is a gap within the range, and 0, 10 and -1 lie outside
    // it.
    const Case cases[] = {
        {1, "Silver Aluminum"}, {3, "Silver Aluminum"}, {2, "Slate Aluminum"}, {4, "Slate Aluminum"},
        {5, "Stainless Steel"}, {7, "Onyx Stainless Steel"}, {8, "Yellow Gold"}, {9, "Rose Gold"},
        {6, std::nullopt}, {0, std::nullopt}, {10, std::nullopt}, {-1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DASystemComponent::stringForEnclosureMaterial(c.code), c.text) << c.code;

    struct Answer {
        std::optional<core::Value> dmin;
        std::optional<std::string> text;
    };
    // Covers a good code, a code without a name, a code stored as text, a wrong key, an answer
    // that is not a dictionary, and no answer.
    const Answer answers[] = {
        {core::Dictionary{{"2", 3}}, "Silver Aluminum"},
        {core::Dictionary{{"2", 6}}, std::nullopt},
        {core::Dictionary{{"2", "3"}}, std::nullopt},
        {core::Dictionary{{"1", 3}}, std::nullopt},
        {core::Value(3), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : answers) {
        // A new fixture per row keeps the last row free of an earlier "DMin" answer.
        DAProbeFixture watch;
        if (c.dmin)
            watch.answers->setAnswer("DMin", *c.dmin);
        EXPECT_EQ(DASystemComponent().enclosureMaterial(), c.text) << (c.dmin ? c.dmin->description() : "none");
    }
}

TEST(DASystemComponent, AnswersThatReadAsMissing)
{
    DAProbeFixture watch;
    DASystemComponent system;
    watch.answers->setAnswer("DeviceColor", "unknown");
    EXPECT_EQ(system.deviceColor(), std::nullopt);
    // Only the lowercase spelling counts as missing.
    watch.answers->setAnswer("DeviceColor", "Unknown");
    EXPECT_EQ(system.deviceColor(), std::optional<std::string>("Unknown"));
    watch.answers->setAnswer("ProductType", 7);   // not a text
    EXPECT_EQ(system.deviceType(), std::nullopt);

    struct Chip {
        std::optional<core::Value> answer;
        std::string text;
    };
    // The first row shows that leading zeros are dropped, and the second that a negative number
    // prints as its unsigned bits. A text is not parsed, so "1234" reads as missing and gives "0".
    const Chip chips[] = {
        {core::Value(int64_t(0x00000000ABCDEF01)), "abcdef01"},
        {core::Value(int64_t(-1)), "ffffffffffffffff"},
        {core::Value("1234"), "0"},
        {std::nullopt, "0"},
    };
    for (const auto& c : chips) {
        // The fixture is shared by all rows, so the answer must be removed for the last one;
        // otherwise the text of the row before would remain.
        if (c.answer)
            watch.answers->setAnswer("ChipUniqueID", *c.answer);
        else
            watch.answers->removeAnswer("ChipUniqueID");
        EXPECT_EQ(system.CHIPID(), c.text);
    }
}

// One instance is asked before and after the answers are set, which would fail if it kept the
// first result.
TEST(DASystemComponent, IdentityForTheDevice)
{
    DAProbeFixture watch;
    DASystemComponent system;
    EXPECT_EQ(system.productClass(), std::nullopt);
    EXPECT_EQ(system.marketingName(), std::nullopt);
    watch.answers->setAnswer("DeviceName", "Watch");
    watch.answers->setAnswer("marketing-name", "Orrin Watch");
    watch.answers->setAnswer("SerialNumber", "FH7XK0QJHF9X");
    EXPECT_EQ(system.productClass(), std::optional<std::string>("Watch"));
    EXPECT_EQ(system.marketingName(), std::optional<std::string>("Orrin Watch"));
    EXPECT_EQ(system.serialNumber(), std::optional<std::string>("FH7XK0QJHF9X"));
    EXPECT_TRUE(system.isPresent());
}

TEST(DASystemComponent, UptimeAndBatteryTimes)
{
    core::VirtualTime time(at(1767225600.5));
    DAProbeFixture watch;
    DASystemComponent system;
    // The boot microseconds exceed those of the clock: 10 s + 500000 us - 750000 us = 9.75 s.
    watch.system->setBootTime(services::BootTime{1767225600 - 10, 750000});
    EXPECT_EQ(system.systemUptime(), core::Value(9.75));
    // The clock now stands at .75, so the microseconds cancel out and exactly 11 s remain.
    time.advance(1.25);
    EXPECT_EQ(system.systemUptime(), core::Value(11.0));

    struct Times {
        bool running;
        std::optional<float> usage;
        std::optional<float> standby;
        float usageSeen;
        float standbySeen;
    };
    // The first two rows show that one missing time leaves the other intact. In the last, both
    // times are set but the shell is not running, so both stay at -1.
    const Times cases[] = {
        {true, 1800.0f, std::nullopt, 1800.0f, -1.0f},
        {true, std::nullopt, 51840.0f, -1.0f, 51840.0f},
        {false, 1800.0f, 51840.0f, -1.0f, -1.0f},
    };
    for (const auto& c : cases) {
        watch.lobbor->setRunning(c.running);
        watch.lobbor->setTimes(c.usage, c.standby);
        EXPECT_EQ(system.currentUsageTime(), c.usageSeen);
        EXPECT_EQ(system.currentStandbyTime(), c.standbySeen);
    }
}

TEST(DASystemComponent, SetupCompletionFromThePreference)
{
    core::TemporaryWatchRoot root;
    DAProbeFixture watch;
    DASystemComponent system;
    // Checked before anything is stored, so this is the case of a missing preference.
    EXPECT_EQ(system.setupCompletedDate(), std::nullopt);
    struct Case {
        core::Value stored;
        std::optional<std::string> text;
    };
    // A date and its ISO 8601 text must give the same result; other text and numbers give none.
    const Case cases[] = {
        {at(1756690000), "2025-09-01T01:26:40Z"},
        {"2025-09-01T01:26:40Z", "2025-09-01T01:26:40Z"},   // as a preference file keeps a date
        {"yesterday", std::nullopt},
        {42, std::nullopt},
    };
    auto prefs = core::Preferences::forDomain("com.tamber.ostrelbuddy");
    for (const auto& c : cases) {
        prefs->setValue("SetupLastExit", c.stored);
        EXPECT_EQ(system.setupCompletedDate(), c.text) << c.stored.description();
    }
}

TEST(DASystemComponent, TheShellsOrientationIsAsked)
{
    DAProbeFixture watch;
    DASystemComponent::setDeviceInvertedSource([] { return true; });
    EXPECT_TRUE(DASystemComponent().deviceInverted());
    // The source is static and would outlive this test, so it is cleared for tests that expect
    // false. The clearing also checks the default.
    DASystemComponent::setDeviceInvertedSource(nullptr);
    EXPECT_FALSE(DASystemComponent().deviceInverted());
}

TEST(DASystemComponent, LocalTimeZoneIsTheZonesName)
{
    const char* old = std::getenv("TZ");
    // The text is copied because a later setenv may invalidate the pointer from getenv.
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    // A leading colon, a full zoneinfo path and both together must all reduce to the bare zone
    // name.
    for (const char* tz : {":Asia/Tokyo", "/usr/share/zoneinfo/Asia/Tokyo", ":/usr/share/zoneinfo/Asia/Tokyo"}) {
        ::setenv("TZ", tz, 1);
        EXPECT_EQ(DASystemComponent().localTimeZone(), "Asia/Tokyo") << tz;
    }
    // A variable that was unset before is removed again rather than left empty, since an empty TZ
    // has a meaning of its own.
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
}
