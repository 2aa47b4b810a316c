// platform/Sensors/SimulatedAmbientLight.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/ProfileSubstitute.h>
#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace sensors {

// The ambient light sensor of the watch and its HID service (usage page 0xFF00, usage 4): once a client sets
// the service's "ReportInterval" (microseconds) it streams events of type 12 with five values (illuminance in
// lux, then the red, green, blue and clear channels) for as long as some client watches it. Values given as a
// stream go out first (NaN allowed: a null in the profile); the wearer's `sensor` steps for "als" take over
// the stream while their samples last. Profile part "sensors.ambientLight":
//   {"values": [320, 110, 140, 90, 400], "stream": [[null, 1, 2, 3, 4], ...]}
class SimulatedAmbientLight : public hw::ProfileSubstitute, public std::enable_shared_from_this<SimulatedAmbientLight> {
public:
    using Reading = std::array<double, 5>;
    static constexpr double kShortestReportInterval = 0.001;

    static std::shared_ptr<SimulatedAmbientLight> shared();   // streams the shared HID service
    static void setShared(std::shared_ptr<SimulatedAmbientLight> sensor);   // test seam; empty = load again
    static std::shared_ptr<SimulatedAmbientLight> create(Reading values = {320, 110, 140, 90, 400},
                                                         std::vector<Reading> stream = {});
    static std::shared_ptr<SimulatedAmbientLight> fromProfile(const core::DeviceProfile& profile,
                                                              core::ErrorPtr* error);

    void setValues(Reading values);
    void setStream(std::vector<Reading> values);
    // Samples sent `at` seconds from now whatever the interval; the regular stream pauses until the last.
    void playSamples(const std::vector<std::pair<double, Reading>>& samples);
    Reading nextReading();

    void attach(const std::shared_ptr<hw::HIDEventSystem>& system);

    SimulatedAmbientLight(Reading values, std::vector<Reading> stream);

private:
    void startStream(double interval);
    void tick(uint64_t generation);
    void send(const Reading& reading);

    std::shared_ptr<core::DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    Reading m_values;
    std::deque<Reading> m_given;
    std::weak_ptr<hw::HIDEventSystem> m_system;
    uint64_t m_serviceID = 0;
    double m_interval = 0;
    uint64_t m_generation = 0;
    double m_overrideUntil = -1;   // monotonic time the wearer's samples last to
    uint64_t m_wearerToken = 0;
};

}
