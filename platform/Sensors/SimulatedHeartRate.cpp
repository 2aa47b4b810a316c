/*
 * Turns the heart-rate part of a device profile into a configuration, and makes devices from it.
 * fromProfile starts from a sensor without a device and replaces it with one built by readPart
 * when the part is there; makeDevice then creates a new device of the configured kind for a given
 * run loop. The device made last is kept as well, so that lastDevice can hand it out. One mutex
 * guards the configuration and that device.
 */
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Sensors/SensorsSection.h>
#include <Sensors/SimulatedHeartRate.h>
#include <Sensors/TELumarInputSummaryLayout.h>
#include <Sensors/TEOndriDravikDevice.h>
#include <Sensors/TEOndriLumarDevice.h>
#include <Sensors/TEOndriTalvexDevice.h>
#include <Sensors/TESulfeLumarDevice.h>

namespace sensors {

namespace {
hw::SharedInstance<SimulatedHeartRate>& instance()
{
    static hw::SharedInstance<SimulatedHeartRate> shared;
    return shared;
}

const std::set<std::string>& operationNames()
{
    // The only names that "refuses" accepts; a device operation has to be listed here before a
    // profile can refuse it.
    static const std::set<std::string> names = {
        "startInputDataStream", "stopInputDataStream", "getScheduleIndex", "setScheduleIndex", "getDigipotSource",
        "setDigipotSource", "setOperatingMode", "setRawData", "getHwStats", "getFeatureReport",
    };
    return names;
}

SimulatedHeartRate::Configuration readPart(const hw::ProfileNode& part)
{
    using Kind = SimulatedHeartRate::Kind;
    part.allowOnly({"device", "appearsAfter", "rate", "scheduleIndex", "digipotSource", "criticalErrors", "refuses",
                    "streams"});
    SimulatedHeartRate::Configuration c;
    // Configuration's own default is no device, so the kind is set here: a part that is present
    // but names no device means an Ondri.
    c.kind = Kind::Ondri;
    if (auto device = part.optionalMember("device")) {
        std::string name = device->string();
        if (name == "Ondri")
            c.kind = Kind::Ondri;
        else if (name == "Sulfe")
            c.kind = Kind::Sulfe;
        else if (name == "Dravik")
            c.kind = Kind::Dravik;
        else if (name == "Talvex")
            c.kind = Kind::Talvex;
        else if (name == "none")
            c.kind = Kind::None;
        else
            device->fail("expected \"Ondri\", \"Sulfe\", \"Dravik\", \"Talvex\" or \"none\"");
    }
    if (auto after = part.optionalMember("appearsAfter")) {
        c.appearsAfter = after->number();
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // as well. The rate check below does the same and also leaves out 0.
        if (!(c.appearsAfter >= 0 && c.appearsAfter <= 3600))
            after->fail("expected 0 to 3600 seconds");
    }
    if (auto rate = part.optionalMember("rate")) {
        c.device.rate = rate->number();
        if (!(c.device.rate > 0 && c.device.rate <= 1000))
            rate->fail("expected a rate above 0 and at most 1000 per second");
    }
    // The range 0 to 255 makes the narrowing to uint8_t lossless.
    if (auto index = part.optionalMember("scheduleIndex"))
        c.device.scheduleIndex = static_cast<uint8_t>(index->integer(0, 255));
    if (auto source = part.optionalMember("digipotSource"))
        c.device.digipotSource = static_cast<uint8_t>(source->integer(0, 255));
    if (auto report = part.optionalMember("criticalErrors")) {
        core::Data bytes = report->data();
        if (bytes.size() != te::kCriticalErrorReportSize)
            report->fail("expected 21 bytes");
        c.device.criticalErrors.assign(bytes.bytes(), bytes.bytes() + bytes.size());
    }
    if (auto refuses = part.optionalMember("refuses"))
        refuses->forEachElement([&](const hw::ProfileNode& name) {
            std::string n = name.string();
            // A misspelt name is reported here instead of being stored and silently refusing
            // nothing.
            if (!operationNames().count(n))
                name.fail("no operation \"" + n + "\"");
            c.device.refuses.insert(n);
        });
    if (auto streams = part.optionalMember("streams"))
        c.device.streams = streams->boolean();
    return c;
}
}

std::shared_ptr<SimulatedHeartRate> SimulatedHeartRate::shared()
{
    return instance().get();
}

void SimulatedHeartRate::setShared(std::shared_ptr<SimulatedHeartRate> sensor)
{
    instance().set(std::move(sensor));
}

std::shared_ptr<SimulatedHeartRate> SimulatedHeartRate::create(Configuration configuration)
{
    return std::make_shared<SimulatedHeartRate>(std::move(configuration));
}

std::shared_ptr<SimulatedHeartRate> SimulatedHeartRate::fromProfile(const core::DeviceProfile& profile,
                                                                    core::ErrorPtr* error)
{
    // Without the part this sensor stays, and its default kind makes makeDevice return an empty
    // pointer.
    auto make = [] { return create({}); };
    return load(profile, kSensorsSection, error, make, [&](auto& sensor, const hw::ProfileNode& section) {
        allowSensorParts(section);
        if (auto part = section.optionalMember("heartRate"))
            sensor = create(readPart(*part));
    });
}

SimulatedHeartRate::Configuration SimulatedHeartRate::configuration() const
{
    std::lock_guard lock(m_mutex);
    // A copy is handed out, so the caller can read it without the lock.
    return m_configuration;
}

std::shared_ptr<TEDevice> SimulatedHeartRate::makeDevice(const std::shared_ptr<core::RunLoop>& runLoop)
{
    // configuration() takes the mutex itself and std::mutex is not recursive, so this call has to
    // come before the lock below. The device is also built outside the lock.
    auto c = configuration();
    std::shared_ptr<TEDevice> device;
    switch (c.kind) {
    case Kind::Ondri:
        device = std::make_shared<TEOndriLumarDevice>(c.device, runLoop);
        break;
    case Kind::Sulfe:
        device = std::make_shared<TESulfeLumarDevice>(c.device, runLoop);
        break;
    case Kind::Dravik:
        device = std::make_shared<TEOndriDravikDevice>(c.device, runLoop);
        break;
    case Kind::Talvex:
        device = std::make_shared<TEOndriTalvexDevice>(c.device, runLoop);
        break;
    case Kind::None:
        break;
    }
    std::lock_guard lock(m_mutex);
    // Kind::None stores an empty pointer here, so lastDevice then no longer returns an earlier
    // device. Otherwise this sensor shares ownership of the device until the next call.
    m_lastDevice = device;
    return device;
}

std::shared_ptr<TEDevice> SimulatedHeartRate::lastDevice() const
{
    std::lock_guard lock(m_mutex);
    return m_lastDevice;
}

}
