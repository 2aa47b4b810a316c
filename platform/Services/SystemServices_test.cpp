/*
 * Feeds small JSON profiles to the services and checks what they then report, down to the error
 * text with the path of the refused member. Lobbor, Bundles and FileAttributes are tested through
 * their shared instances, which each test replaces and finally sets back to null so that its data
 * does not reach the next test. SystemInfo is tested on the objects fromProfile returns, without
 * touching the shared one.
 */
#include <Core/DeviceProfile.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/VirtualClock.h>
#include <Core/WatchFileSystem.h>
#include <Services/Bundle.h>
#include <Services/Bundles.h>
#include <Services/FileAttributes.h>
#include <Services/Lobbor.h>
#include <Services/SystemInfo.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace services;

namespace {

// The name given here is the one that the expected error texts below begin with. A profile that
// does not parse is reported as a failed expectation with the parser's own message.
std::shared_ptr<const core::DeviceProfile> profileOf(const std::string& json)
{
    core::ErrorPtr error;
    auto profile = core::DeviceProfile::fromJson(json, "devices.json", &error);
    EXPECT_NE(profile, nullptr) << (error ? error->localizedDescription() : "");
    return profile;
}

}

TEST(Lobbor, UsageTimesFromTheShell)
{
    struct Case {
        const char* json;
        int32_t status;
        float usage, standby;   // -1: left as it was
    };
    const Case cases[] = {
        {R"({"lobbor": {"usageTime": 9360.5, "standbyTime": 51840}})", Lobbor::kSuccess, 9360.5f, 51840.0f},
        {R"({"lobbor": {"usageTime": 1800}})", Lobbor::kSuccess, 1800.0f, -1.0f},
        {R"({"lobbor": {"running": false, "usageTime": 1}})", Lobbor::kNoServer, -1.0f, -1.0f},
        {R"({})", Lobbor::kNoServer, -1.0f, -1.0f},   // an empty watch has no shell
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        Lobbor::setShared(Lobbor::fromProfile(*profileOf(c.json), &error));
        ASSERT_EQ(error, nullptr) << c.json;
        // The -1 tells an output that was not written from one that was: in the second case only
        // the usage time is given, so the standby time must still be -1.
        float usage = -1, standby = -1;
        bool usageValid = false, standbyValid = false;
        EXPECT_EQ(LBGetBatteryUsageTimesInSeconds(LBSLobborServerPort(), &usage, &standby, &usageValid, &standbyValid),
                  c.status)
            << c.json;
        // These numbers, 9360.5 included, have an exact float form, so plain equality is enough.
        EXPECT_EQ(usage, c.usage) << c.json;
        EXPECT_EQ(standby, c.standby) << c.json;
        // Derived from the expected value: a case that expects -1 also expects the flag to stay
        // false.
        EXPECT_EQ(usageValid, c.usage >= 0) << c.json;
    }
    Lobbor::setShared(Lobbor::create(true));
    EXPECT_EQ(LBGetBatteryUsageTimesInSeconds(12345, nullptr, nullptr, nullptr, nullptr), Lobbor::kNoServer)
        << "a wrong port";
    // With the right port the call succeeds even when the caller wants none of the outputs.
    EXPECT_EQ(LBGetBatteryUsageTimesInSeconds(LBSLobborServerPort(), nullptr, nullptr, nullptr, nullptr),
              Lobbor::kSuccess);
    Lobbor::setShared(nullptr);
}

TEST(SystemInfo, VersionDictionaryAndBootTime)
{
    // Fixes the moment at which the profile is read: 1767225600.5 - 3600.25 = 1767222000.25, hence
    // the 1767222000 seconds and 250000 microseconds below. Both fractions are exact in binary, so
    // no rounding blurs the result.
    core::VirtualTime time(core::Date::fromTimeIntervalSince1970(1767225600.5));
    core::ErrorPtr error;
    auto info = SystemInfo::fromProfile(
        *profileOf(R"({"system": {"version": {"ProductVersion": "11.2", "MarketingVersion": "11.2"}, "uptime": 3600.25}})"),
        &error);
    ASSERT_EQ(error, nullptr);
    EXPECT_EQ(info->versionDictionary()->get("MarketingVersion")->stringValue(), "11.2");
    ASSERT_TRUE(info->bootTime().has_value());
    EXPECT_EQ(info->bootTime()->seconds, 1767222000);
    EXPECT_EQ(info->bootTime()->microseconds, 250000);

    auto fixed = SystemInfo::fromProfile(*profileOf(R"({"system": {"bootTime": 1767000000}})"), &error);
    EXPECT_EQ(fixed->bootTime()->seconds, 1767000000);
    // Without a "version" member the dictionary is absent, not merely empty.
    EXPECT_FALSE(fixed->versionDictionary().has_value());
    auto empty = SystemInfo::fromProfile(*profileOf("{}"), &error);
    EXPECT_FALSE(empty->bootTime().has_value()) << "an empty watch cannot tell its boot time";

    // Either value alone would be accepted; only the two together are refused.
    SystemInfo::fromProfile(*profileOf(R"({"system": {"bootTime": 1, "uptime": 2}})"), &error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription(), "devices.json: system.uptime: give either \"bootTime\" or \"uptime\"");
    SystemInfo::fromProfile(*profileOf(R"({"system": {"version": {"ProductVersion": 11}}})"), &error);
    // The pointer is already set by the failure before, so it is the text below that shows this
    // call reported its own error.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription(),
              "devices.json: system.version.ProductVersion: expected a string, found integer");
}

TEST(Bundle, VersionsFromTheProfileOrTheBundleFolder)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    Bundles::setShared(Bundles::fromProfile(*profileOf(R"({"bundles": {
        "main": {"BundleIdentifier": "com.tamber.Checkwell", "BundleVersion": "412.3.1", "BundleShortVersionString": "4.12"},
        "/var/user/Library/CarrierSettings.bundle/": {"BundleVersion": "47.0.12"}}})"),
                                            &error));
    ASSERT_EQ(error, nullptr);
    ASSERT_NE(Bundle::main(), nullptr);
    EXPECT_EQ(Bundle::main()->version(), "412.3.1");
    EXPECT_EQ(Bundle::main()->shortVersion(), "4.12");
    // The profile writes this path with a slash at the end and the lookup leaves it out; both must
    // lead to the same entry.
    EXPECT_EQ(Bundle::atPath("/var/user/Library/CarrierSettings.bundle")->version(), "47.0.12");
    EXPECT_FALSE(Bundle::atPath("/var/user/Library/CarrierSettings.bundle")->shortVersion().has_value());

    // This bundle is not in the profile, so its versions have to come from the Info.json in its
    // folder.
    ASSERT_TRUE(core::WatchFileSystem::writeFileAtomically("/var/apps/Tool.bundle/Info.json",
                                                           R"({"BundleVersion": "3", "BundleShortVersionString": 4})"));
    auto tool = Bundle::atPath("/var/apps/Tool.bundle");
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->version(), "3");
    EXPECT_FALSE(tool->shortVersion().has_value()) << "a number is no version text";
    // The JSON breaks off after the colon. An unreadable file gives no bundle at all, just like a
    // missing folder or a relative path, whereas the wrongly typed member above cost only that one
    // value.
    ASSERT_TRUE(core::WatchFileSystem::writeFileAtomically("/var/apps/Broken.bundle/Info.json", "{\"BundleVersion\": "));
    EXPECT_EQ(Bundle::atPath("/var/apps/Broken.bundle"), nullptr);
    EXPECT_EQ(Bundle::atPath("/var/apps/Missing.bundle"), nullptr);
    EXPECT_EQ(Bundle::atPath("relative/path"), nullptr);

    // An empty set replaces the profile's entries, so the main bundle is gone too.
    Bundles::setShared(Bundles::create());
    EXPECT_EQ(Bundle::main(), nullptr);
    Bundles::setShared(nullptr);
}

TEST(FileAttributes, CreationDatesFromTheProfileOrTheFileSystem)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    FileAttributes::setShared(
        FileAttributes::fromProfile(*profileOf(R"({"files": {"creationDates": {"/var/sys/root/": 1756684800}}})"), &error));
    ASSERT_EQ(error, nullptr);
    // The profile's path ends in a slash; the date must be found with and without it.
    EXPECT_EQ(fileCreationDate("/var/sys/root")->timeIntervalSince1970(), 1756684800);
    EXPECT_EQ(fileCreationDate("/var/sys/root/")->timeIntervalSince1970(), 1756684800);
    EXPECT_FALSE(fileCreationDate("/var/mobile/none").has_value());
    // Not listed in the profile, so the date can only come from the folder itself. Since that is
    // not a fixed number, a rough lower bound is checked.
    ASSERT_TRUE(core::WatchFileSystem::makeDirectories("/var/mobile/made"));
    auto made = fileCreationDate("/var/mobile/made");
    ASSERT_TRUE(made.has_value());
    EXPECT_GT(made->timeIntervalSince1970(), 1.6e9);
    // A path that climbs above the root gets no date.
    EXPECT_FALSE(fileCreationDate("/../outside").has_value());

    // The returned object is dropped, as only the error matters here; the missing slash at the
    // start of the path is what is refused.
    FileAttributes::fromProfile(*profileOf(R"({"files": {"creationDates": {"var/x": 1}}})"), &error);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->localizedDescription(), "devices.json: files.creationDates.var/x: expected an absolute watch path");
    FileAttributes::setShared(nullptr);
}
