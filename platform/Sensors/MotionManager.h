// platform/Sensors/MotionManager.h
#pragma once
#include <Sensors/DeviceMotion.h>
#include <memory>
#include <mutex>
#include <optional>

namespace sensors {

enum class AttitudeReferenceFrame { XArbitraryZVertical = 2, XArbitraryCorrectedZVertical = 4 };

// The motion service's client: device-motion updates (attitude and rotation rate) at an update interval. The
// current device motion is absent until the first update has come, one interval after the start.
//
//     auto manager = sensors::MotionManager::create();
//     manager->setDeviceMotionUpdateInterval(0.01);
//     manager->startDeviceMotionUpdatesUsingReferenceFrame(sensors::AttitudeReferenceFrame::XArbitraryZVertical);
//     if (auto motion = manager->deviceMotion()) { ... motion->attitude.m33 ... }
class MotionManager {
public:
    static std::shared_ptr<MotionManager> create();

    void setShowsDeviceMovementDisplay(bool shows);
    bool showsDeviceMovementDisplay() const;
    void setDeviceMotionUpdateInterval(double seconds);
    double deviceMotionUpdateInterval() const;
    bool isDeviceMotionAvailable() const;

    void startDeviceMotionUpdatesUsingReferenceFrame(AttitudeReferenceFrame frame);
    void stopDeviceMotionUpdates();
    bool isDeviceMotionActive() const;
    std::optional<DeviceMotion> deviceMotion() const;

private:
    mutable std::mutex m_mutex;
    bool m_showsMovementDisplay = false;
    double m_interval = 0.01;
    std::optional<double> m_startedAt;
};

}
