// platform/Sensors/SimulatedCrown.h
#pragma once
#include <Hardware/ProfileSubstitute.h>
#include <Sensors/TKDevice.h>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace sensors {

// The watch's crown: how many scroll steps make one turn, and its optical sensor (an Ondri on regular watches,
// a Quell on compact ones, none on a watch whose sensor is missing). A turn of the crown becomes HID scroll
// events (type 6, Y = the steps since the last event, positive away from the side button) of the crown's
// service (usage page 0xFF0B, usage 0x01) and, when asked, packets of the optical sensor.
//
// Profile part "sensors.crown": {"stepsPerTurn": 360, "opticalSensor": "Ondri" | "Quell" | "none",
//                                "refuses": ["enableImageDataMode", ...]}
class SimulatedCrown : public hw::ProfileSubstitute, public std::enable_shared_from_this<SimulatedCrown> {
public:
    enum class OpticalSensor { None, Ondri, Quell };
    static constexpr int64_t kDefaultStepsPerTurn = 360;
    static constexpr double kEventInterval = 1.0 / 60;
    static constexpr uint16_t kCountsPerRevolution = 1024;

    struct Scroll {
        double at;       // seconds after the turn began
        int64_t steps;   // signed
    };

    static std::shared_ptr<SimulatedCrown> shared();
    static void setShared(std::shared_ptr<SimulatedCrown> crown);   // test seam; empty = load again
    static std::shared_ptr<SimulatedCrown> create(int64_t stepsPerTurn, OpticalSensor sensor);
    static std::shared_ptr<SimulatedCrown> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    int64_t stepsPerTurn() const { return m_stepsPerTurn; }
    OpticalSensor opticalSensorKind() const { return m_kind; }
    std::shared_ptr<TKDevice> opticalSensor() const { return m_sensor; }

    // The scroll events of a turn of `degrees` (positive up) over `seconds`: whole steps spread evenly, one
    // event per display frame at most, adding up to the turn's steps.
    static std::vector<Scroll> plan(double degrees, double seconds, int64_t stepsPerTurn);
    // Plays a turn from now on (on the crown's own queue); with `withPackets` every scroll event also sends
    // one image, algorithm and debug packet of the optical sensor.
    void turn(double degrees, double seconds, bool withPackets = false);
    // The packets of one crown movement of `steps`, sent at once.
    void sendPackets(int64_t steps);

    SimulatedCrown(int64_t stepsPerTurn, OpticalSensor sensor);

private:
    const int64_t m_stepsPerTurn;
    const OpticalSensor m_kind;
    std::shared_ptr<TKDevice> m_sensor;
    std::shared_ptr<core::DispatchQueue> m_queue;
    std::mutex m_mutex;
    uint16_t m_frameNumber = 0;
};

}
