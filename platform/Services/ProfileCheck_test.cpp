/*
 * Checks the device profiles under sim/devices by loading them and reading the substitutes they
 * drive. The tests ask that no section gives an error, that a store demo profile equals its watch
 * apart from a few keys, that three watches give the presence outcomes in a table, and that broken
 * JSON gives exact error texts. A Watch installs one profile for the whole process, and the probe
 * helpers read the shared substitutes, so they describe whichever Watch is alive when they are
 * called.
 */
#include <Core/DeviceProfile.h>
#include <Hardware/DeviceIdentity.h>
#include <Hardware/DeviceRegistry.h>
#include <Hardware/MTDevice.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/WiFiManager.h>
#include <Services/ProfileCheck.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

using namespace services;

namespace {

std::string sourceDir()
{
    // Without the variable the profiles are looked up relative to the working directory, so the
    // tests must then run from the directory that holds sim/devices.
    const char* source = std::getenv("ORRIN_SOURCE_DIR");
    return source ? source : ".";
}

// Installs a shipped profile as this process's watch; every substitute loads from it again.
struct Watch {
    explicit Watch(const std::string& name)
    {
        core::ErrorPtr error;
        profile = core::DeviceProfile::load(sourceDir() + "/sim/devices/" + name, &error);
        // A fatal gtest assertion cannot be used in a constructor, so a failed load is recorded
        // here and construction goes on with a null profile. A test that dereferences the profile
        // has to check it first.
        EXPECT_NE(profile, nullptr) << (error ? error->localizedDescription() : "");
        // The new profile goes in before the substitutes are dropped, so that a substitute made
        // again afterwards finds this profile and not the previous one.
        core::DeviceProfile::setShared(profile);
        reset();
    }
    ~Watch()
    {
        // Takes the profile out and drops what was built from it, in the same order as the
        // constructor, so that nothing of this watch carries over into the next test or loop pass.
        core::DeviceProfile::setShared(nullptr);
        reset();
    }
    static void reset()
    {
        hw::DeviceRegistry::setShared(nullptr);
        hw::MultitouchController::setShared(nullptr);
        hw::DeviceIdentity::setShared(nullptr);
        radios::WiFiManager::setShared(nullptr);
        // The catalogue object stays and has its built-in libraries installed again, while the
        // substitutes above are replaced by null.
        radios::RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
    }
    std::shared_ptr<const core::DeviceProfile> profile;
};

// The names of the service plane's entries, read from their "name" property as a probe reads it.
std::set<std::string> serviceNames()
{
    std::set<std::string> names;
    std::shared_ptr<hw::RegistryIterator> it;
    // A failed iterator gives an empty set, which the callers read as no entry being present.
    if (hw::DeviceRegistry::shared()->createIterator(hw::DeviceRegistry::kServicePlane, true, &it) != hw::kReturnSuccess)
        return names;
    while (auto entry = it->next()) {
        auto name = entry->property("name");
        // An entry without a name, or whose name is not stored as raw bytes, is left out.
        if (!name || !name->rawBytes())
            continue;
        auto bytes = *name->rawBytes();
        std::string text(bytes.begin(), bytes.end());
        // The bytes may end in a NUL, so the text is cut at the first one: "lcd\0" gives "lcd".
        // Without a NUL, find gives npos and substr keeps the whole text.
        names.insert(text.substr(0, text.find('\0')));
    }
    return names;
}

// Separates a codec that is not registered ("missing") from one that is there but whose Ping is
// absent or anything but a true boolean ("silent").
std::string codecState()
{
    auto codec = hw::DeviceRegistry::shared()->matchingService(
        core::Dictionary{{"ProviderClass", "TamberEmbeddedAudio"}, {"CodecUID", "Codec"}});
    if (!codec)
        return "missing";
    auto ping = codec->property("Ping");
    return ping && ping->ifBoolean() == true ? "answers" : "silent";
}

// Goes through the runtime library as a client would, and folds the failures into negative
// numbers: -2 when the library does not open, -1 when a function is not found or no client is
// created. A null device list counts as 0, the same as an empty one.
int64_t wifiDevices()
{
    auto library = radios::RuntimeLibrary::open(radios::kWiFiManagerLibraryPath);
    if (!library)
        return -2;
    auto create = library->function<radios::WiFiManagerClientCreateFunction>(radios::kWiFiManagerClientCreateName);
    auto copy = library->function<radios::WiFiManagerClientCopyDevicesFunction>(
        radios::kWiFiManagerClientCopyDevicesName);
    auto client = create ? create(nullptr, 0) : nullptr;
    if (!client || !copy)
        return -1;
    auto devices = copy(client);
    return devices ? static_cast<int64_t>(devices->size()) : 0;
}

bool touchResetCountReadable()
{
    auto device = hw::MTDevice::createDefault();
    auto service = device ? device->service() : nullptr;
    core::Dictionary properties;
    // The order matters: the service is tested before it is used, and the dictionary is searched
    // only once copyProperties has filled it. Only the presence of ResetCount counts, not its
    // value.
    return service && service->copyProperties(&properties) == hw::kReturnSuccess && properties.contains("ResetCount");
}

}

TEST(ShippedProfiles, EverySectionReadsCleanly)
{
    for (const char* name : {"watch-regular.json", "watch-compact.json", "watch-faulty.json", "watch-storedemo.json",
                             "watch-compact-storedemo.json"}) {
        // Lives for one pass of the loop, so each profile is taken out again before the next is
        // installed.
        Watch watch(name);
        // Ends the test on a profile that did not load, since the check below dereferences it.
        ASSERT_NE(watch.profile, nullptr);
        for (const auto& error : checkDeviceProfile(*watch.profile))
            ADD_FAILURE() << error->localizedDescription();
    }
}

// A store demonstration watch is a copy of its watch with the demo flag set: a change to the watch that its copy
// misses would make the demo runs show another watch than the one they stand for.
TEST(ShippedProfiles, StoreDemoWatchesAreTheirWatchesInDemoMode)
{
    struct Case {
        const char* demo;
        const char* watch;
    };
    const Case cases[] = {{"watch-storedemo.json", "watch-regular.json"},
                          {"watch-compact-storedemo.json", "watch-compact.json"}};
    // What tells the copies apart: their names, and the model the device section names.
    auto comparable = [](const core::Dictionary& root) {
        core::MutableDictionary out(root);
        out.remove("name");
        out.remove("description");
        // Only the two identity keys leave the device section; its other keys are still compared.
        // A root without a device object passes through unchanged here.
        if (const auto* device = root.find("device"); device && device->ifDictionary()) {
            core::MutableDictionary identity(*device->ifDictionary());
            identity.remove("model");
            identity.remove("storeDemo");
            out.set("device", identity.build());
        }
        return out.build();
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto demo = core::DeviceProfile::load(sourceDir() + "/sim/devices/" + c.demo, &error);
        auto watch = core::DeviceProfile::load(sourceDir() + "/sim/devices/" + c.watch, &error);
        ASSERT_TRUE(demo && watch) << (error ? error->localizedDescription() : "");
        auto device = demo->section("device");
        ASSERT_TRUE(device) << c.demo;
        // The comparison below strips storeDemo from both sides, so the flag is checked here: the
        // demo must hold a boolean true, and its watch must not have the key at all, not even as
        // false.
        EXPECT_EQ(device->get("storeDemo"), std::optional<core::Value>(true)) << c.demo;
        EXPECT_FALSE(watch->section("device")->contains("storeDemo")) << c.watch;
        auto demoRest = comparable(demo->root()), watchRest = comparable(watch->root());
        // The loop below walks only the watch's keys, so a section that the demo alone has is
        // caught by this comparison.
        EXPECT_EQ(demoRest.keys(), watchRest.keys()) << c.demo;
        // Comparing key by key lets a failure name the section that differs.
        for (const auto& key : watchRest.keys())
            EXPECT_TRUE(demoRest.get(key) == watchRest.get(key)) << c.demo << " differs from " << c.watch << " in " << key;
    }
}

// The three watches differ where the component probes decide presence, so that between them every presence
// outcome occurs: the codec that answers, stays silent or is missing; each haptic amplifier alone; Wi-Fi with
// devices, with none and without its library; a display device or none; a readable touch controller or not.
TEST(ShippedProfiles, TogetherTheyCoverEveryPresenceOutcome)
{
    struct Case {
        const char* profile;
        int64_t variant;
        const char* codec;
        std::set<std::string> haptics;
        // Uses the numbers of wifiDevices: 1 is one device, 0 is none, and -2 is a library that
        // does not open.
        int64_t wifi;
        bool display;
        bool touchReadable;
    };
    const Case cases[] = {
        {"watch-regular.json", 1, "answers", {"audio-actuator", "pellam", "lorni-arc"}, 1, true, true},
        {"watch-compact.json", 0, "silent", {"lorni-arc"}, 0, true, true},
        {"watch-faulty.json", 1, "missing", {"pellam"}, -2, false, false},
    };
    for (const auto& c : cases) {
        Watch watch(c.profile);
        auto names = serviceNames();
        std::set<std::string> haptics;
        // No row expects "audio-actuator0", so a profile that gains an entry of that name fails
        // the comparison of the sets.
        for (const char* h : {"audio-actuator", "audio-actuator0", "pellam", "lorni-arc"})
            if (names.count(h))
                haptics.insert(h);
        // Either panel name in the service plane counts as a display, and so does a service
        // matched by the name DPDevice.
        bool display = names.count("lcd") || names.count("edp") ||
                       hw::DeviceRegistry::shared()->matchingService(hw::DeviceRegistry::matchingForName("DPDevice"));
        EXPECT_EQ(hw::DeviceIdentity::shared()->variant(), c.variant) << c.profile;
        EXPECT_EQ(codecState(), c.codec) << c.profile;
        EXPECT_EQ(haptics, c.haptics) << c.profile;
        EXPECT_EQ(wifiDevices(), c.wifi) << c.profile;
        EXPECT_EQ(display, c.display) << c.profile;
        EXPECT_EQ(touchResetCountReadable(), c.touchReadable) << c.profile;
    }
}

TEST(ShippedProfiles, MalformedProfilesGiveTheirErrors)
{
    // The error is the whole text: the name given to fromJson, the path to the value, then the
    // reason. List positions count from 0, so the fault in the third plane, "C", is reported under
    // planes[2].
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"({"gadgets": {}})", "w.json: gadgets: unknown section"},
        {R"({"registry": []})", "w.json: registry: expected an object, found array"},
        {R"({"device": {"variant": 2}})", "w.json: device.variant: expected an integer from 0 to 1, found 2"},
        {R"({"registry": {"planes": [{"name": "A"}, {"name": "B"}, {"name": "C", "entries": [{"class": "X",
            "properties": {"Foo": {"uint16": "x"}}}]}]}})",
         "w.json: registry.planes[2].entries[0].properties.Foo.uint16: expected an integer, found string"},
        {R"({"hid": {"services": [{"properties": {"LocationID": {"hex": "zz"}}}]}})",
         "w.json: hid.services[0].properties.LocationID.hex: not valid hexadecimal text (pairs of 0-9, a-f)"},
        {R"({"multitouch": {"reports": {"127": {"bytes": "00"}}}})", "w.json: multitouch.reports.127.bytes: unknown key"},
        {R"({"answers": {"DisplayPanelSerialNumber": {"data": "%%"}}})",
         "w.json: answers.DisplayPanelSerialNumber.data: not valid base64 text"},
        {R"({"display": {"framebuffers": [{"name": "a"}, {"name": "a"}]}})",
         "w.json: display.framebuffers[1].name: framebuffer \"a\" given twice"},
        {R"({"buttons": {"kinds": ["side"]}})", "w.json: buttons.kinds[0]: expected an integer, found string"},
        {R"({"wifi": {"devices": [{}]}})", "w.json: wifi.devices[0]: missing \"name\""},
        {R"({"nearField": {"library": null}})", "w.json: nearField.library: expected true or false, found null"},
        {R"({"telephony": {"carrier": "x"}})", "w.json: telephony.carrier: unknown key"},
        {R"({"joulary": {"archives": [{"path": "a.JYSQL.gz"}]}})", "w.json: joulary.archives[0]: missing \"contents\""},
        {R"({"lobbor": {"usageTime": -5}})", "w.json: lobbor.usageTime: expected seconds from 0 to 1e9, or null"},
        {R"({"system": {"uptime": "long"}})", "w.json: system.uptime: expected a number, found string"},
        {R"({"bundles": {"relative/App.bundle": {}}})", "w.json: bundles.relative/App.bundle: expected \"main\" or an absolute watch path"},
        {R"({"files": {"creationDates": {"/var/sys/root/": "yesterday"}}})",
         "w.json: files.creationDates./var/sys/root/: expected a number, found string"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(c.json, "w.json", &error);
        // An error can come from either of two stages: fromJson refuses the text, or the profile
        // loads and the owner of a section refuses its content. Both end up in one list, so a row
        // need not say which stage finds it.
        std::vector<core::ErrorPtr> errors;
        if (profile)
            errors = checkDeviceProfile(*profile);
        else
            errors.push_back(error);
        // Exactly one error is wanted, and the fatal form also keeps errors[0] from being read on
        // an empty list.
        ASSERT_EQ(errors.size(), 1u) << c.json;
        EXPECT_EQ(errors[0]->localizedDescription(), c.error) << c.json;
    }
}
