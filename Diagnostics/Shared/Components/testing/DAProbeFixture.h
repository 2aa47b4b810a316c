// Diagnostics/Shared/Components/testing/DAProbeFixture.h
#pragma once
// A simulated watch for probe tests: every substitute the probes read starts empty (no registry entries, no
// answers, no HID services ...) and is set directly through its test seam; everything is put back afterwards.
// `loadProfile` instead loads a shipped device profile, as a process started with ORRIN_DEVICE would.
#include <Core/DeviceProfile.h>
#include <Core/Log.h>
#include <Core/TemporaryWatchRoot.h>
#include <Diagnostics/Shared/Components/DAProxilBinding.h>
#include <Diagnostics/Shared/Components/DAWiFiManagerBinding.h>
#include <Hardware/DeviceAnswers.h>
#include <Hardware/DeviceRegistry.h>
#include <Hardware/Displays.h>
#include <Hardware/HIDEvent.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HIDService.h>
#include <Hardware/MultitouchController.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/SecureElement.h>
#include <Radios/Telephony.h>
#include <Radios/WiFiManager.h>
#include <Services/Bundles.h>
#include <Services/FileAttributes.h>
#include <Services/Joulary.h>
#include <Services/Lobbor.h>
#include <Services/SystemInfo.h>
#include <Core/WatchPath.h>
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBGeneralLogWriter.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class DAProbeFixture {
public:
    DAProbeFixture()
    {
        core::DeviceProfile::setShared(core::DeviceProfile::empty());
        registry = hw::DeviceRegistry::create();
        service = registry->addPlane(hw::DeviceRegistry::kServicePlane);
        deviceTree = registry->addPlane(hw::DeviceRegistry::kDeviceTreePlane);
        hw::DeviceRegistry::setShared(registry);
        answers = installed(hw::DeviceAnswers::create());
        hid = installed(hw::HIDEventSystem::create());
        touch = installed(hw::MultitouchController::create(false));
        displays = installed(hw::Displays::create());
        wifi = installed(radios::WiFiManager::create());
        nearField = installed(radios::NearField::create());
        telephony = installed(radios::Telephony::create());
        joulary = installed(services::Joulary::create());
        lobbor = installed(services::Lobbor::create(false));
        system = installed(services::SystemInfo::create());
        bundles = installed(services::Bundles::create());
        files = installed(services::FileAttributes::create());
        rebindLibraries();
    }

    ~DAProbeFixture()
    {
        core::DeviceProfile::setShared(nullptr);
        clearSubstitutes();
        DAWiFiManagerBinding::resetForTesting();
        DAProxilBinding::resetForTesting();
    }

    DAProbeFixture(const DAProbeFixture&) = delete;
    DAProbeFixture& operator=(const DAProbeFixture&) = delete;

    // Drops every substitute set through a test seam, so that the next use follows the shared device profile.
    static void clearSubstitutes()
    {
        clearShared<hw::DeviceRegistry, hw::DeviceAnswers, hw::HIDEventSystem, hw::MultitouchController,
                    hw::Displays, radios::WiFiManager, radios::NearField, radios::Telephony, services::Joulary,
                    services::Lobbor, services::SystemInfo, services::Bundles, services::FileAttributes>();
    }

    // Makes `substitute` the shared instance of its kind and hands it back.
    template <typename T>
    static std::shared_ptr<T> installed(std::shared_ptr<T> substitute)
    {
        T::setShared(substitute);
        return substitute;
    }

    template <typename... T>
    static void clearShared()
    {
        (T::setShared(nullptr), ...);
    }

    // Loads a shipped device profile (sim/devices/<file>) into every substitute. Returns the load error, if any.
    static core::ErrorPtr loadProfile(const std::string& file)
    {
        core::ErrorPtr error;
        auto profile = core::DeviceProfile::load(sourceDir() + "/sim/devices/" + file, &error);
        if (!profile)
            return error;
        core::DeviceProfile::setShared(profile);
        clearSubstitutes();
        rebindLibraries();
        return nullptr;
    }

    // The libraries the watch installs follow the Wi-Fi and near-field substitutes; the probes bind again.
    static void rebindLibraries()
    {
        radios::RuntimeLibraryCatalogue::shared().reinstallBuiltIns();
        DAWiFiManagerBinding::resetForTesting();
        DAProxilBinding::resetForTesting();
    }

    static std::string sourceDir()
    {
        const char* dir = std::getenv("ORRIN_SOURCE_DIR");
        return dir ? dir : ".";
    }

    // An entry of the service plane with a device-tree style "name" property (the text and a zero).
    std::shared_ptr<hw::RegistryEntry> addNamed(const std::string& name, const std::string& className = "PlatformDevice",
                                                hw::RegistryValue::Entries properties = {})
    {
        std::vector<uint8_t> bytes(name.begin(), name.end());
        bytes.push_back(0);
        properties.insert(properties.begin(), {"name", hw::RegistryValue::data(core::Data(bytes))});
        return add(hw::RegistryEntry::create(className, name, std::move(properties)));
    }

    std::shared_ptr<hw::RegistryEntry> add(std::shared_ptr<hw::RegistryEntry> entry,
                                           std::shared_ptr<hw::RegistryEntry> parent = nullptr)
    {
        registry->attach(parent ? parent : service, entry);
        return entry;
    }

    std::shared_ptr<hw::HIDService> addTemperatureService(core::Value location, std::optional<double> celsius)
    {
        core::MutableDictionary properties;
        properties.set("PrimaryUsagePage", 0xFF00);
        properties.set("PrimaryUsage", 5);
        if (!location.isNull())
            properties.set("LocationID", location);
        auto s = hw::HIDService::create(properties.build(), ++m_nextID);
        if (celsius)
            s->setCurrentEvent(hw::HIDEvent::create(hw::kHIDEventTypeTemperature, {*celsius}, s->registryID()));
        hid->addService(s);
        return s;
    }

    void setWiFi(std::shared_ptr<radios::WiFiManager> manager)
    {
        wifi = installed(std::move(manager));
        rebindLibraries();
    }

    void setNearField(std::shared_ptr<radios::NearField> field)
    {
        nearField = installed(std::move(field));
        rebindLibraries();
    }

    std::shared_ptr<hw::DeviceRegistry> registry;
    std::shared_ptr<hw::RegistryEntry> service;
    std::shared_ptr<hw::RegistryEntry> deviceTree;
    std::shared_ptr<hw::DeviceAnswers> answers;
    std::shared_ptr<hw::HIDEventSystem> hid;
    std::shared_ptr<hw::MultitouchController> touch;
    std::shared_ptr<hw::Displays> displays;
    std::shared_ptr<radios::WiFiManager> wifi;
    std::shared_ptr<radios::NearField> nearField;
    std::shared_ptr<radios::Telephony> telephony;
    std::shared_ptr<services::Joulary> joulary;
    std::shared_ptr<services::Lobbor> lobbor;
    std::shared_ptr<services::SystemInfo> system;
    std::shared_ptr<services::Bundles> bundles;
    std::shared_ptr<services::FileAttributes> files;

private:
    uint64_t m_nextID = 100;
};


// A general log in the system-wide support folder of the current watch root: a header with the restore and
// update dates, then records of (date, type, own fields).
struct DAGeneralLogRecord {
    core::Date date;
    std::string type;
    std::vector<std::string> fields;
};

inline bool writeRootGeneralLog(std::optional<core::Date> restored, std::optional<core::Date> updated,
                                const std::vector<DAGeneralLogRecord>& records)
{
    auto folder = core::WatchPath::hostPath(std::string(DARootLogPath));
    if (!folder)
        return false;
    std::error_code ignored;
    std::filesystem::create_directories(*folder, ignored);
    auto writer = VBGeneralLogWriter::open(*folder + "/" + std::string(DALogFileName), VBGeneralLogWriter::Mode::Truncate);
    if (!writer || !writer->writeHeader(core::Date::fromTimeIntervalSince1970(1767225600), restored, updated))
        return false;
    for (const auto& r : records)
        if (!writer->writeRecord(r.date, r.type, r.fields))
            return false;
    return writer->close();
}
