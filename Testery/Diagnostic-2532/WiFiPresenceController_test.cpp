/*
 * Runs the Wi-Fi presence check against a simulated Wi-Fi manager. Each case describes the manager
 * in a small function, WatchWiFi installs it for the length of a scope, and the run's status and
 * log are compared with what is expected. The manager, the library catalogue and the binding are
 * shared by the whole process, so each scope must put them back before the next begins.
 */
#include <Core/Log.h>
#include <Diagnostics/Shared/Components/DAWiFiManagerBinding.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/WiFiManager.h>
#include <Testery/Common/testing/DACheckHarness.h>
#include <Testery/Diagnostic-2532/WiFiPresenceController.h>

using radios::WiFiManager;

namespace {

// The watch's Wi-Fi as a case sets it up, with its library installed accordingly and bound afresh.
struct WatchWiFi {
    // The order matters: the manager is set up and shared before the built-in libraries are
    // reinstalled, and the binding is reset last, so that it cannot keep functions bound for an
    // earlier case.
    explicit WatchWiFi(const std::function<void(WiFiManager&)>& setUp)
    {
        auto manager = WiFiManager::create();
        setUp(*manager);
        WiFiManager::setShared(manager);
        radios::RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
        DAWiFiManagerBinding::resetForTesting();
    }
    // Goes through the same steps with no manager, so that nothing of this case reaches the next
    // test.
    ~WatchWiFi()
    {
        WiFiManager::setShared(nullptr);
        radios::RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
        DAWiFiManagerBinding::resetForTesting();
    }
};

core::Array devices(int n)
{
    core::MutableArray list;
    for (int i = 0; i < n; ++i)
        list.append(core::Dictionary{{"name", "en" + std::to_string(i)}});
    return list.build();
}

}

TEST(WiFiPresence, TheDeviceCountGivesTheStatus)
{
    struct Case {
        const char* name;
        std::function<void(WiFiManager&)> setUp;
        int64_t status;
        const char* logged;
    };
    // An empty list and no list at all both mean 900. The -901 cases are told apart by their
    // message: a missing client has its own, while a missing library and either missing function
    // share one.
    const Case cases[] = {
        {"two devices", [](WiFiManager& m) { m.setDevices(devices(2)); }, 0, nullptr},
        {"one device", [](WiFiManager& m) { m.setDevices(devices(1)); }, 0, nullptr},
        {"no device", [](WiFiManager& m) { m.setDevices(devices(0)); }, 900, nullptr},
        {"no device list", [](WiFiManager& m) { m.setDevices(std::nullopt); }, 900, nullptr},
        {"no client", [](WiFiManager& m) { m.setClientsAvailable(false); }, -901, "WiFiClientCreate failed"},
        {"no library", [](WiFiManager& m) { m.setLibraryInstalled(false); }, -901, "could not be bound"},
        {"no device-list function",
         [](WiFiManager& m) { m.setMissingFunctions({radios::kWiFiManagerClientCopyDevicesName}); }, -901,
         "could not be bound"},
        {"no client-creation function",
         [](WiFiManager& m) { m.setMissingFunctions({radios::kWiFiManagerClientCreateName}); }, -901,
         "could not be bound"},
    };
    for (const auto& c : cases) {
        // Must stay in scope until the run is over, as its destructor removes the manager.
        WatchWiFi watch(c.setUp);
        core::LogCapture capture;
        auto run = DACheckRun<WiFiPresenceController>::run();
        EXPECT_EQ(run.status(), c.status) << c.name;
        EXPECT_TRUE(run.data().empty()) << c.name;
        if (c.logged) {
            EXPECT_TRUE(capture.contains(c.logged)) << c.name;
        }
    }
}

TEST(WiFiPresence, CancelledStoresNoStatusAndTheLibraryIsBoundOnce)
{
    WatchWiFi watch([](WiFiManager& m) { m.setDevices(devices(1)); });
    // Counting starts after the set-up, so only the runs below contribute.
    radios::RuntimeLibraryCatalogue::shared().resetOpenCounts();
    auto cancelled = DACheckRun<WiFiPresenceController>::run({}, [](auto& check) { check.vk_cancel(); });
    EXPECT_EQ(cancelled.status(), std::nullopt);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(DACheckRun<WiFiPresenceController>::run().status(), 0);
    // One cancelled and two complete runs together may open the library once; a second opening
    // would mean that the binding is not kept between runs.
    EXPECT_EQ(radios::RuntimeLibraryCatalogue::shared().openCount(radios::kWiFiManagerLibraryPath), 1);
}
