/*
 * Each test builds a Wi-Fi manager from a JSON profile, makes it the shared one, and then reaches
 * it through the runtime library by path and symbol name, as a program would. The shared manager
 * and the library catalogue are process-wide, so a scoped fixture sets both up and puts them back.
 * One helper folds open, bind, create and copy into a single number, which a table of profiles is
 * checked against. The other tests cover the failure text, a function pointer used after its
 * library is uninstalled, and the place named in profile errors.
 */
#include <Core/DeviceProfile.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/WiFiManager.h>
#include <gtest/gtest.h>

using namespace radios;

namespace {

// Installs a Wi-Fi manager described by `json` as the watch's, with its library.
struct WatchWiFi {
    // The manager has to be shared before the built-ins are reinstalled, and the open counts are
    // cleared last so that a test sees only its own opens.
    explicit WatchWiFi(const std::string& json)
    {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::fromJson(json, "devices.json", &error);
        EXPECT_NE(profile, nullptr);
        manager = WiFiManager::fromProfile(*profile, &error);
        // Kept rather than asserted, because the malformed-section test expects an error here.
        loadError = error;
        WiFiManager::setShared(manager);
        RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
        RuntimeLibraryCatalogue::shared().resetOpenCounts();
    }
    // Runs even when a failed ASSERT leaves the test early, so the next test does not inherit this
    // watch.
    ~WatchWiFi()
    {
        WiFiManager::setShared(nullptr);
        RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
    }
    std::shared_ptr<WiFiManager> manager;
    core::ErrorPtr loadError;
};

// What a program does: open the library, bind both functions, count the devices (-1 when it cannot).
int64_t countDevices(std::string* why = nullptr)
{
    // Each failing stage has its own negative result: -2 for opening, -3 for binding, -1 for
    // making a client.
    auto library = RuntimeLibrary::open(kWiFiManagerLibraryPath, why);
    if (!library)
        return -2;
    auto create = library->function<WiFiManagerClientCreateFunction>(kWiFiManagerClientCreateName);
    auto copy = library->function<WiFiManagerClientCopyDevicesFunction>(kWiFiManagerClientCopyDevicesName);
    if (!create || !copy)
        return -3;
    auto client = create(nullptr, 0);
    if (!client)
        return -1;
    auto devices = copy(client);
    // An absent list counts as 0, so the null row and the empty-array row both expect 0.
    return devices ? static_cast<int64_t>(devices->size()) : 0;
}

}

TEST(WiFiManager, TheBoundLibraryAnswersAsTheWatchSays)
{
    struct Case {
        const char* json;
        int64_t count;
    };
    const Case cases[] = {
        {R"({"wifi": {"devices": [{"name": "en0", "hardwareAddress": "a4:83:e7:00:00:01"}, {"name": "en1"}]}})", 2},
        {R"({"wifi": {"devices": []}})", 0},
        {R"({"wifi": {"devices": null}})", 0},   // the list cannot be had
        {R"({"wifi": {"clientsAvailable": false}})", -1},
        {R"({"wifi": {"library": false}})", -2},
        {R"({"wifi": {"missingFunctions": ["WiFiManagerClientCopyDevices"]}})", -3},
        {R"({})", 0},   // an empty watch: the library is there, with no device
    };
    for (const auto& c : cases) {
        WatchWiFi wifi(c.json);
        ASSERT_EQ(wifi.loadError, nullptr) << c.json;
        EXPECT_EQ(countDevices(), c.count) << c.json;
        // Holds for the row without a library too, so a failed open is counted as well.
        EXPECT_EQ(RuntimeLibraryCatalogue::shared().openCount(kWiFiManagerLibraryPath), 1) << c.json;
    }
}

TEST(WiFiManager, AnUnavailableLibrarySaysWhy)
{
    WatchWiFi wifi(R"({"wifi": {"library": false}})");
    std::string why;
    EXPECT_EQ(RuntimeLibrary::open(kWiFiManagerLibraryPath, &why), nullptr);
    EXPECT_NE(why.find("cannot open shared object file"), std::string::npos);
    EXPECT_EQ(RuntimeLibrary::open("/usr/lib/orrin/private/libnothing.so"), nullptr);
}

TEST(WiFiManager, ABoundFunctionStaysBoundAndTypesAreChecked)
{
    WatchWiFi wifi(R"({"wifi": {"devices": [{"name": "en0"}]}})");
    auto library = RuntimeLibrary::open(kWiFiManagerLibraryPath);
    ASSERT_NE(library, nullptr);
    // Asking for a symbol with the wrong type gives nothing rather than a bad call.
    EXPECT_EQ(library->function<WiFiManagerClientCopyDevicesFunction>(kWiFiManagerClientCreateName), nullptr);
    auto create = library->function<WiFiManagerClientCreateFunction>(kWiFiManagerClientCreateName);
    ASSERT_NE(create, nullptr);
    // Only the catalogue's entry goes; `create` is a plain function pointer already held here.
    RuntimeLibraryCatalogue::shared().uninstall(kWiFiManagerLibraryPath);
    EXPECT_NE(create(nullptr, 0), nullptr) << "a function once bound keeps working";
    EXPECT_EQ(wifi.manager->clientsCreated(), 1);
}

TEST(WiFiManager, MalformedSectionsGiveThePlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    const Case cases[] = {
        {R"({"wifi": {"library": "yes"}})", "devices.json: wifi.library: expected true or false"},
        {R"({"wifi": {"missingFunctions": ["WiFiScan"]}})", "wifi.missingFunctions[0]: the library has no function"},
        {R"({"wifi": {"devices": [{"mac": "x"}]}})", "wifi.devices[0].mac: unknown key"},
        {R"({"wifi": {"devices": {}}})", "wifi.devices: expected an array"},
    };
    for (const auto& c : cases) {
        WatchWiFi wifi(c.json);
        ASSERT_NE(wifi.loadError, nullptr) << c.json;
        // A substring match lets the first row check the file name while the others check only the
        // place and reason.
        EXPECT_NE(wifi.loadError->localizedDescription().find(c.message), std::string::npos)
            << wifi.loadError->localizedDescription();
    }
}
