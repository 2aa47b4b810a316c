/*
 * Exercises the registry through profiles written as JSON: walks, invalidation, matching,
 * properties, load errors and the shared instance. Most tests load the same fixture, whose service
 * plane has a root and seven entries, and compare names in walk order, so the order of entries in
 * the JSON matters. The last test replaces the process-wide profile and registry and must put both
 * back.
 */
#include <Core/DeviceProfile.h>
#include <Core/Log.h>
#include <Hardware/DeviceRegistry.h>
#include <gtest/gtest.h>

using namespace hw;

namespace {

// Given an error pointer, hands over the load error and leaves judging it to the caller; without
// one, any load error fails the test. The streamed message is evaluated only when the check fails,
// so a null loadError is not dereferenced.
std::shared_ptr<DeviceRegistry> load(const std::string& json, core::ErrorPtr* error = nullptr)
{
    core::ErrorPtr parseError;
    auto profile = core::DeviceProfile::fromJson(json, "devices.json", &parseError);
    EXPECT_NE(profile, nullptr) << (parseError ? parseError->localizedDescription() : "");
    core::ErrorPtr loadError;
    auto registry = DeviceRegistry::fromProfile(*profile, &loadError);
    if (error)
        *error = loadError;
    else
        EXPECT_EQ(loadError, nullptr) << loadError->localizedDescription();
    return registry;
}

// A small service plane: a platform device with three sensors, one of them nested, and a power source.
const char* kFixture = R"({"registry": {"planes": [
  {"name": "RegService", "entries": [
    {"class": "PlatformDevice", "name": "arm-io", "children": [
      {"class": "SensorDevice", "name": "accelerometer", "properties": {"name": "accelerometer"}},
      {"class": "SensorDevice", "name": "gyro", "properties": {"name": {"hex": "6779726f00"}}, "children": [
        {"class": "SensorDevice", "name": "als", "properties": {"name": "als"}}]},
      {"class": "PlatformDevice", "name": "charger", "properties": {"compatible": {"hex": "636861726765720070776d00"}}}
    ]},
    {"class": "TamberSmartBattery", "superclasses": ["PMPowerSource"], "name": "battery",
     "properties": {"built-in": true, "Serial": "F5D1234", "NominalChargeCapacity": {"uint32": 300}}},
    {"class": "TouchController", "name": "touch", "propertiesReadable": false,
     "properties": {"ResetCount": {"uint32": 0}}}
  ]},
  {"name": "DeviceTree", "entries": [{"class": "DTEntry", "name": "buttons",
     "properties": {"button-names": {"hex": "6d656e750068656c7000"}}}]}
]}})";

// Runs the iterator dry. A null entry means either the end or an invalid iterator, so callers
// compare the names or their number to tell a full walk from a cut one.
std::vector<std::string> walk(RegistryIterator& it)
{
    std::vector<std::string> names;
    while (auto entry = it.next())
        names.push_back(entry->name());
    return names;
}

}

TEST(DeviceRegistry, RecursiveWalkVisitsEveryEntryDepthFirst)
{
    auto registry = load(kFixture);
    std::shared_ptr<RegistryIterator> it;
    ASSERT_EQ(registry->createIterator("RegService", true, &it), kReturnSuccess);
    // als comes straight after gyro, its parent, and before charger, the next sibling. The plane's
    // root comes first under the plane's own name.
    EXPECT_EQ(walk(*it), (std::vector<std::string>{"RegService", "arm-io", "accelerometer", "gyro", "als", "charger",
                                                   "battery", "touch"}));
    // The plain walk leaves out both the root and everything below the first level.
    ASSERT_EQ(registry->createIterator("RegService", false, &it), kReturnSuccess);
    EXPECT_EQ(walk(*it), (std::vector<std::string>{"arm-io", "battery", "touch"}));
    EXPECT_EQ(registry->createIterator("NoSuchPlane", true, &it), kReturnNotFound);
}

TEST(DeviceRegistry, AWalkCutByAChangeStopsUntilReset)
{
    auto registry = load(kFixture);
    std::shared_ptr<RegistryIterator> it;
    ASSERT_EQ(registry->createIterator("RegService", true, &it), kReturnSuccess);
    // Counted in calls of next(), not in entries yielded.
    registry->invalidateIteratorsAfterSteps(3);
    std::vector<std::string> seen;
    while (auto entry = it->next())
        seen.push_back(entry->name());
    // The first two calls take the count from 3 to 2 and 1 and yield entries. The third raises the
    // generation before an entry is handed out, so it yields nothing.
    EXPECT_EQ(seen.size(), 2u) << "the third step finds the registry changed";
    EXPECT_FALSE(it->isValid());
    EXPECT_EQ(it->next(), nullptr);

    it->reset();
    EXPECT_TRUE(it->isValid());
    // The hook has fired and is idle again, so the walk after the reset reaches all eight entries.
    EXPECT_EQ(walk(*it).size(), 8u);

    // A real change (an entry added) invalidates too, and the reset walk sees the new entry.
    ASSERT_EQ(registry->createIterator("RegService", true, &it), kReturnSuccess);
    // One step puts the walk in progress, so that the next one shows the effect of the change.
    it->next();
    registry->attach(registry->planeRoot("RegService"), RegistryEntry::create("SensorDevice", "compass"));
    EXPECT_EQ(it->next(), nullptr);
    it->reset();
    auto names = walk(*it);
    // A new child goes to the end of its parent's children, and the root's last child with nothing
    // below it ends the walk.
    EXPECT_EQ(names.back(), "compass");

    auto armio = registry->matchingService(DeviceRegistry::matchingForName("arm-io"));
    auto gyro = registry->matchingService(DeviceRegistry::matchingForName("gyro"));
    registry->attach(gyro, armio);   // would make a cycle
    // gyro lies below arm-io, so the climb from gyro meets arm-io and the move is dropped.
    EXPECT_EQ(armio->parent(), registry->planeRoot("RegService"));
    it->reset();
    // The eight entries of the fixture and the compass: the refused move neither lost nor repeated
    // any.
    EXPECT_EQ(walk(*it).size(), 9u);
}

// Several keys in one dictionary narrow the result, while several names in one NameMatch widen it.
TEST(DeviceRegistry, MatchingByClassNameSetAndProperty)
{
    auto registry = load(kFixture);
    struct Case {
        core::Dictionary matching;
        std::vector<std::string> names;
    };
    // Expected names are in walk order, not in the order asked for: "pwm" and "als" find als
    // first, since it precedes charger in the tree.
    const Case cases[] = {
        {DeviceRegistry::matchingForClass("SensorDevice"), {"accelerometer", "gyro", "als"}},
        {DeviceRegistry::matchingForClass("PMPowerSource"), {"battery"}},   // through its superclass
        {core::Dictionary{{"ProviderClass", "PMPowerSource"}, {"PropertyMatch", core::Dictionary{{"built-in", true}}}},
         {"battery"}},
        {core::Dictionary{{"ProviderClass", "PMPowerSource"}, {"PropertyMatch", core::Dictionary{{"built-in", 1}}}},
         {}},   // a number is no boolean
        {core::Dictionary{{"NameMatch", core::Array{"charger"}}}, {"charger"}},
        {core::Dictionary{{"NameMatch", core::Array{"pwm", "als"}}}, {"als", "charger"}},   // a compatible name
        {core::Dictionary{{"NameMatch", "gyro"}}, {"gyro"}},
        {core::Dictionary{{"ProviderClass", "PlatformDevice"}, {"NameMatch", core::Array{"accelerometer"}}}, {}},
        {core::Dictionary{{"Serial", "F5D1234"}}, {"battery"}},
        {core::Dictionary{{"ProviderClass", 5}}, {}},
        {DeviceRegistry::matchingForClass("TamberBrenmoorControl"), {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> found;
        for (const auto& e : registry->matchingServices(c.matching))
            found.push_back(e->name());
        EXPECT_EQ(found, c.names) << c.matching.description();
        // The single search has to agree with the first of the full list, and give null where that
        // list is empty.
        auto first = registry->matchingService(c.matching);
        EXPECT_EQ(first ? first->name() : "", c.names.empty() ? "" : c.names.front());
    }
}

TEST(DeviceRegistry, PropertiesOfEachKindAndUnreadableEntries)
{
    auto registry = load(kFixture);
    auto battery = registry->matchingService(DeviceRegistry::matchingForClass("PMPowerSource"));
    ASSERT_NE(battery, nullptr);
    // A uint32 in the profile keeps its width of four bytes on the property, though the copied
    // dictionary below gives a plain integer.
    EXPECT_EQ(battery->property("NominalChargeCapacity")->width(), 4);
    EXPECT_EQ(*battery->property("built-in")->ifBoolean(), true);
    EXPECT_FALSE(battery->property("Missing").has_value());
    core::Dictionary all;
    ASSERT_EQ(battery->copyProperties(&all), kReturnSuccess);
    EXPECT_EQ(all.get("Serial")->stringValue(), "F5D1234");
    EXPECT_EQ(all.get("NominalChargeCapacity")->integerValue(), 300);

    // An entry with unreadable properties can still be found by its own name.
    auto touch = registry->matchingService(DeviceRegistry::matchingForName("touch"));
    ASSERT_NE(touch, nullptr);
    // Filled beforehand, so that a failed copy that cleared or overwrote the output would be
    // noticed.
    core::Dictionary none{{"kept", 1}};
    EXPECT_EQ(touch->copyProperties(&none), kReturnNotReadable);
    EXPECT_EQ(none.get("kept")->integerValue(), 1) << "a failed copy leaves the output alone";
    // This entry is unreadable as well, so the result shows that the null output is checked before
    // readability.
    EXPECT_EQ(touch->copyProperties(nullptr), kReturnBadArgument);

    std::shared_ptr<RegistryIterator> it;
    ASSERT_EQ(registry->createIterator("DeviceTree", true, &it), kReturnSuccess);
    // Steps over the plane's root, which a recursive walk yields first.
    it->next();
    auto buttons = it->next();
    ASSERT_NE(buttons, nullptr);
    // The raw bytes keep both zero bytes; splitting into names is left to name matching.
    EXPECT_EQ(buttons->property("button-names")->rawBytes(),
              (std::vector<uint8_t>{'m', 'e', 'n', 'u', 0, 'h', 'e', 'l', 'p', 0}));
}

TEST(DeviceRegistry, MalformedSectionsGiveThePlaceAndAnEmptyRegistry)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message names the path to the bad value, with array indexes counted from 0. The texts
    // are searched for as fragments, so some leave out the file name.
    const Case cases[] = {
        {R"({"registry": {"plane": []}})", "devices.json: registry.plane: unknown key"},
        {R"({"registry": {"planes": {}}})", "devices.json: registry.planes: expected an array, found dictionary"},
        {R"({"registry": {"planes": [{"entries": []}]}})", "devices.json: registry.planes[0]: missing \"name\""},
        {R"({"registry": {"planes": [{"name": "A"}, {"name": "A"}]}})", "registry.planes[1].name: plane \"A\" given twice"},
        {R"({"registry": {"planes": [{"name": "A"}, {"name": "B"}, {"name": "C", "entries": [
            {"class": "X", "properties": {"Foo": {"uint8": -1}}}]}]}})",
         "devices.json: registry.planes[2].entries[0].properties.Foo.uint8: expected an integer from 0 to 255"},
        {R"({"registry": {"planes": [{"name": "A", "entries": [{"name": "x"}]}]}})",
         "registry.planes[0].entries[0]: missing \"class\""},
        {R"({"registry": {"planes": [{"name": "A", "entries": [{"class": "X", "children": [{"class": 3}]}]}]}})",
         "registry.planes[0].entries[0].children[0].class: expected a string, found integer"},
        {R"({"registry": {"planes": [{"name": "A", "entries": [{"class": "X", "propertiesReadable": "no"}]}]}})",
         "registry.planes[0].entries[0].propertiesReadable: expected true or false"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto registry = load(c.json, &error);
        ASSERT_NE(error, nullptr) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.message), std::string::npos)
            << c.json << "\n gave " << error->localizedDescription();
        // Holds even where earlier planes were good: in the case with planes A, B and C, the first
        // two are read before C fails, and none remains.
        EXPECT_TRUE(registry->planeNames().empty()) << "a wrong section gives an empty registry";
        EXPECT_EQ(registry->loadError(), error);
    }
}

// The registry reads the process profile on the first shared() after a reset, so each part sets
// the profile first and then clears the registry.
TEST(DeviceRegistry, SharedRegistryComesFromTheProcessProfile)
{
    core::ErrorPtr error;
    core::DeviceProfile::setShared(core::DeviceProfile::fromJson(kFixture, "devices.json", &error));
    DeviceRegistry::setShared(nullptr);
    EXPECT_NE(DeviceRegistry::shared()->matchingService(DeviceRegistry::matchingForName("gyro")), nullptr);
    auto replaced = DeviceRegistry::create();
    DeviceRegistry::setShared(replaced);
    EXPECT_EQ(DeviceRegistry::shared(), replaced);

    core::DeviceProfile::setShared(core::DeviceProfile::empty());
    // Without this reset, shared() would go on returning the replaced registry and never look at
    // the new profile.
    DeviceRegistry::setShared(nullptr);
    EXPECT_TRUE(DeviceRegistry::shared()->planeNames().empty()) << "no profile, empty watch";

    // A wrong section starts the registry empty and says so in the log, once.
    core::DeviceProfile::setShared(
        core::DeviceProfile::fromJson(R"({"registry": {"planes": [{"name": 1}]}})", "devices.json", &error));
    DeviceRegistry::setShared(nullptr);
    // Capture has to start before the next shared(), because that call does the loading and writes
    // the message.
    core::LogCapture log;
    EXPECT_TRUE(DeviceRegistry::shared()->planeNames().empty());
    // A second call finds the registry already made. If it loaded again, the log would hold the
    // message twice.
    DeviceRegistry::shared();
    EXPECT_EQ(log.texts(), (std::vector<std::string>{
                               "device profile: devices.json: registry.planes[0].name: expected a string, found integer"}));
    // Leaves neither the broken profile nor its empty registry behind for tests that run later in
    // this process.
    DeviceRegistry::setShared(nullptr);
    core::DeviceProfile::setShared(nullptr);
}
