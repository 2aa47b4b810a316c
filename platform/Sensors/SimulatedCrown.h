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
// The HID crown service's "StepsPerTurn" follows the profile. Wearer steps: "crown" with "optical": true makes
// the optical sensor send its packets along the turn (the HID event service plays the scroll events).
//
// Profile part "sensors.crown": {"stepsPerTurn": 360, "opticalSensor": "Ondri" | "Quell" | "none",
//                                "refuses": ["enableImageDataMode", ...]}
class SimulatedCrown : public hw::ProfileSubstitute, public std::enable_shared_from_this<SimulatedCrown> {
public:
    enum class OpticalSensor { None, Ondri, Quell };
    static constexpr int64_t kDefaultStepsPerTurn = 360;
    static constexpr uint16_t kCountsPerRevolution = 1024;

    static std::shared_ptr<SimulatedCrown> shared();
    static void setShared(std::shared_ptr<SimulatedCrown> crown);   // test seam; empty = load again
    static std::shared_ptr<SimulatedCrown> create(int64_t stepsPerTurn, OpticalSensor sensor);
    static std::shared_ptr<SimulatedCrown> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    int64_t stepsPerTurn() const { return m_stepsPerTurn; }
    OpticalSensor opticalSensorKind() const { return m_kind; }
    std::shared_ptr<TKDevice> opticalSensor() const { return m_sensor; }

    // Plays a turn of `degrees` (positive up) over `seconds` from now on, as the wearer's "crown" step does:
    // scroll events one display frame apart at most; with `withPackets` every scroll event also sends one
    // image, algorithm and debug packet of the optical sensor.
    void turn(double degrees, double seconds, bool withPackets = false);
    // The packets of one crown movement of `steps`, sent at once.
    void sendPackets(int64_t steps);

    SimulatedCrown(int64_t stepsPerTurn, OpticalSensor sensor);

private:
    void play(const core::Dictionary& fields, bool scrolls, bool packets);
    static void installWearerSteps();

    const int64_t m_stepsPerTurn;
    const OpticalSensor m_kind;
    std::shared_ptr<TKDevice> m_sensor;
    std::shared_ptr<core::DispatchQueue> m_queue;
    std::mutex m_mutex;
    uint16_t m_frameNumber = 0;
};

}
