// platform/Sensors/SimulatedHeartRate.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <Hardware/ProfileSubstitute.h>
#include <Sensors/TEDevice.h>
#include <memory>
#include <mutex>

namespace sensors {

// The heart-rate sensor of the watch as the sensor-elements library finds it: which kind of device (if any),
// how long after the manager starts it appears, and how it behaves. Profile part "sensors.heartRate":
//   {"device": "Ondri" | "Sulfe" | "Dravik" | "Talvex" | "none", "appearsAfter": 0.2, "rate": 25,
//    "scheduleIndex": 4, "digipotSource": 0, "criticalErrors": {"hex": "00 00 01 ..."} (21 bytes),
//    "refuses": ["setScheduleIndex", ...], "streams": true}
// A watch without the part has no heart-rate sensor. Tests replace it with `setShared`.
class SimulatedHeartRate : public hw::ProfileSubstitute {
public:
    enum class Kind { None, Ondri, Sulfe, Dravik, Talvex };
    struct Configuration {
        Kind kind = Kind::None;
        double appearsAfter = 0.2;
        TEDevice::Configuration device;
    };

    static std::shared_ptr<SimulatedHeartRate> shared();
    static void setShared(std::shared_ptr<SimulatedHeartRate> sensor);   // test seam; empty = load again
    static std::shared_ptr<SimulatedHeartRate> create(Configuration configuration);
    static std::shared_ptr<SimulatedHeartRate> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    Configuration configuration() const;
    // A new device of the configured kind delivering on `runLoop`; empty for Kind::None.
    std::shared_ptr<TEDevice> makeDevice(const std::shared_ptr<core::RunLoop>& runLoop);
    // The device made last (tests look at what a check left in it).
    std::shared_ptr<TEDevice> lastDevice() const;

    explicit SimulatedHeartRate(Configuration configuration) : m_configuration(std::move(configuration)) {}

private:
    mutable std::mutex m_mutex;
    Configuration m_configuration;
    std::shared_ptr<TEDevice> m_lastDevice;
};

}
