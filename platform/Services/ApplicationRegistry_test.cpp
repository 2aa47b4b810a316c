/*
 * Checks the registry against both of its sources. Profile sections are loaded through load(),
 * while watch files are written under a temporary root before the first lookup, because a registry
 * reads its file just once. The cases cover defaults, malformed sections, the profile's precedence
 * over the file, and files that cannot be used.
 */
#include <Core/DeviceProfile.h>
#include <Core/TemporaryWatchRoot.h>
#include <Core/WatchFileSystem.h>
#include <Services/ApplicationRegistry.h>
#include <gtest/gtest.h>

using services::ApplicationRegistry;

namespace {

// A profile that does not parse is reported as a test failure here, so the caller's error holds
// only what fromProfile() reports about the section.
std::shared_ptr<ApplicationRegistry> load(const std::string& json, core::ErrorPtr* error)
{
    core::ErrorPtr parseError;
    auto profile = core::DeviceProfile::fromJson(json, "watch.json", &parseError);
    EXPECT_NE(profile, nullptr) << (parseError ? parseError->localizedDescription() : "");
    return ApplicationRegistry::fromProfile(*profile, error);
}

}

TEST(ApplicationRegistry, ReadsRecordsFromTheProfile)
{
    core::TemporaryWatchRoot root;
    core::ErrorPtr error;
    auto registry = load(R"({"applications": {
        "com.example.weather": {"name": "Weather", "shortVersion": "34", "bundleVersion": "1.2"},
        "com.example.gone": {"installed": false, "name": "Gone"}}})",
                         &error);
    ASSERT_EQ(error, nullptr) << error->localizedDescription();
    auto weather = registry->applicationRecordForBundleIdentifier("com.example.weather");
    ASSERT_TRUE(weather);
    EXPECT_TRUE(weather->installed) << "installed by default";
    EXPECT_EQ(weather->localizedName, "Weather");
    EXPECT_EQ(weather->shortVersionString, "34");
    EXPECT_EQ(weather->bundleVersion, "1.2");
    EXPECT_FALSE(registry->isInstalled("com.example.gone"));
    EXPECT_TRUE(registry->applicationRecordForBundleIdentifier("com.example.gone")) << "a record, not installed";
    // An unknown identifier makes the lookup go on to the watch file. None was written under this
    // root, so the result is absent.
    EXPECT_FALSE(registry->isInstalled("com.example.unknown"));
    EXPECT_FALSE(registry->applicationRecordForBundleIdentifier("com.example.unknown"));
}

TEST(ApplicationRegistry, BadSectionsGiveAnEmptyRegistryAndAnErrorNamingThePlace)
{
    struct Case {
        const char* json;
        const char* place;
    };
    // In order: text where a boolean is needed, an unlisted key, a number where text is needed,
    // and an empty identifier. The unlisted key is looked for by its record's place, "com.a", and
    // the empty identifier by the section's.
    const Case cases[] = {
        {R"({"applications": {"com.a": {"installed": "yes"}}})", "com.a.installed"},
        {R"({"applications": {"com.a": {"version": "1"}}})", "com.a"},
        {R"({"applications": {"com.a": {"name": 5}}})", "com.a.name"},
        {R"({"applications": {"": {"name": "x"}}})", "applications"},
    };
    core::TemporaryWatchRoot root;
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto registry = load(c.json, &error);
        ASSERT_NE(error, nullptr) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.place), std::string::npos) << error->localizedDescription();
        // The registry keeps the same error that the caller received.
        EXPECT_EQ(registry->loadError(), error);
        EXPECT_FALSE(registry->applicationRecordForBundleIdentifier("com.a")) << c.json;
    }
}

TEST(ApplicationRegistry, FallsBackToTheWatchFileForAppsTheProfileDoesNotList)
{
    core::TemporaryWatchRoot root;
    // Written before the first lookup, since a registry that had found no file would keep its
    // empty map.
    ASSERT_TRUE(core::WatchFileSystem::writeFileAtomically(
        ApplicationRegistry::kRegistryWatchPath,
        R"({"com.example.seeded": {"name": "Seeded", "bundleVersion": "7"},
            "com.example.both": {"name": "From file"}})"));
    core::ErrorPtr error;
    auto registry = load(R"({"applications": {"com.example.both": {"name": "From profile"}}})", &error);
    ASSERT_EQ(error, nullptr);
    // The profile lists only "com.example.both", so this lookup is the one that reads the file.
    EXPECT_EQ(registry->applicationRecordForBundleIdentifier("com.example.seeded")->localizedName, "Seeded");
    EXPECT_EQ(registry->applicationRecordForBundleIdentifier("com.example.both")->localizedName, "From profile")
        << "the profile wins";

    // The lookup tests the switch before it looks at m_fileRecords, so the seeded app disappears
    // even though its record was already read.
    registry->setReadsWatchFile(false);
    EXPECT_FALSE(registry->applicationRecordForBundleIdentifier("com.example.seeded"));
}

TEST(ApplicationRegistry, AnUnreadableWatchFileListsNothing)
{
    // The first is not JSON, the second is an array instead of an object, and the third has a
    // number where "installed" needs a boolean.
    const char* files[] = {"not json", R"(["com.example.a"])", R"({"com.example.a": {"installed": 1}})"};
    for (const char* contents : files) {
        // Each round needs its own registry, because the result of the first read attempt is kept.
        core::TemporaryWatchRoot root;
        ASSERT_TRUE(core::WatchFileSystem::writeFileAtomically(ApplicationRegistry::kRegistryWatchPath, contents));
        auto registry = ApplicationRegistry::create();
        EXPECT_FALSE(registry->applicationRecordForBundleIdentifier("com.example.a")) << contents;
        // The fields are in declaration order: identifier, installed, name, short version, bundle
        // version. The record goes into m_records, which is searched before the file, so the
        // failed read does not affect it.
        registry->setRecord({"com.example.a", true, "A", "1", "1"});
        EXPECT_TRUE(registry->isInstalled("com.example.a")) << "records set directly still count";
    }
}
