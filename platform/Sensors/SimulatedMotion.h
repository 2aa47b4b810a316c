// platform/Sensors/SimulatedMotion.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/ProfileSubstitute.h>
#include <Sensors/DeviceMotion.h>
#include <Sensors/Vector3.h>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace sensors {

enum class MotionSensor { Accelerometer = 0, Gyroscope = 1 };

// How the watch is held over time, and the motion sensors that measure it. A pose is the gravity direction in
// device coordinates (g); a change of pose may take some seconds, during which the watch turns. From it come
// the motion service's device motion (attitude with third column = -gravity, and the rotation rate) and the
// events of the accelerometer service (usage page 0xFF00, usage 3: HID type 13, x y z in g) and the gyroscope
// service (0xFF00 / 9: type 20, rad/s). Those stream at the service's "ReportInterval" (microseconds, at most
// 1 kHz), from the moment a client sets it, for as long as some client watches the service. Each sensor adds
// its bias, an offset the wearer gives and noise; values given as a stream (NaN allowed) go out first.
//
// Wearer steps: "orientation" (a gravity or pitch and roll, over a duration) and "sensor" ("accelerometer" or
// "gyro" samples at their times; a null value is a reading that is not a number).
//
// Profile part "sensors.motion": {"available": true, "pose": "portrait" | [x, y, z],
//     "accelerometerBias": [x, y, z], "gyroscopeBias": [x, y, z], "accelerometerNoise": 0.002,
//     "gyroscopeNoise": 0.001, "seed": 7}
class SimulatedMotion : public hw::ProfileSubstitute, public std::enable_shared_from_this<SimulatedMotion> {
public:
    static constexpr double kShortestReportInterval = 0.001;

    struct Configuration {
        bool available = true;
        Vector3 gravity{0, -1, 0};   // upright, screen toward the wearer
        Vector3 accelerometerBias;
        Vector3 gyroscopeBias;
        double accelerometerNoise = 0;
        double gyroscopeNoise = 0;
        uint64_t seed = 1;
    };

    // The shared motion, streaming the HID services of the process's HID event system.
    static std::shared_ptr<SimulatedMotion> shared();
    static void setShared(std::shared_ptr<SimulatedMotion> motion);   // test seam; empty = load again
    static std::shared_ptr<SimulatedMotion> create(Configuration configuration);
    static std::shared_ptr<SimulatedMotion> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    // "portrait", "portraitUpsideDown", "landscapeLeft", "landscapeRight", "faceUp", "faceDown".
    static std::optional<Vector3> gravityForPose(std::string_view pose);
    // Angles from the watch lying face up: pitch raises the top edge (90: upright), roll the right edge.
    static Vector3 gravityForPitchRoll(double pitchDegrees, double rollDegrees);
    // One given reading of a sensor: from `at` (monotonic seconds) until the next one, it reads `value`.
    struct Sample {
        double at;
        Vector3 value;
    };

    bool isAvailable() const;
    void setGravity(Vector3 gravity, double seconds = 0);   // from now, over `seconds`
    void setRotationRate(Vector3 rate);                     // added to the turning of pose changes
    void setOffset(MotionSensor sensor, Vector3 offset);
    // Readings that replace the pose's from their times on (NaN allowed); the last one holds.
    void setStream(MotionSensor sensor, std::vector<Sample> samples);

    Vector3 gravityAt(double monotonic) const;
    Vector3 rotationRateAt(double monotonic) const;
    DeviceMotion deviceMotionAt(double monotonic, uint64_t update) const;
    // The sensor's next HID reading at that time.
    Vector3 nextReading(MotionSensor sensor, double monotonic);

    // Streams the motion services of `system` (the shared motion does it for the shared system).
    void attach(const std::shared_ptr<hw::HIDEventSystem>& system);

    explicit SimulatedMotion(Configuration configuration);

private:
    struct Transition {
        Vector3 from;
        Vector3 to;
        double start = 0;
        double end = 0;
    };
    struct Stream {
        uint64_t serviceID = 0;
        double interval = 0;
        uint64_t generation = 0;
        uint64_t readings = 0;
        Vector3 offset;
        std::vector<Sample> given;
    };

    void startStream(MotionSensor sensor, double interval);
    void tick(MotionSensor sensor, uint64_t generation);
    Vector3 gravityLocked(double monotonic) const;
    Vector3 rotationRateLocked(double monotonic) const;
    Vector3 noise(MotionSensor sensor, uint64_t index, double amplitude) const;
    const Sample* givenAt(MotionSensor sensor, double monotonic) const;
    static void installWearerSteps();

    const Configuration m_configuration;
    std::shared_ptr<core::DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    Transition m_pose;
    Vector3 m_rotationRate;
    std::array<Stream, 2> m_streams;
    std::weak_ptr<hw::HIDEventSystem> m_system;
};

}
