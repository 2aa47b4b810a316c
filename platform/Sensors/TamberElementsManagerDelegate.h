// platform/Sensors/TamberElementsManagerDelegate.h
#pragma once
#include <memory>

class TamberElementsManager;
class TEDevice;

// What the sensor-elements device manager tells its delegate, on the run loop of the thread that made it.
class TamberElementsManagerDelegate {
public:
    virtual ~TamberElementsManagerDelegate() = default;
    virtual void deviceManagerAddedDevice(TamberElementsManager& manager, const std::shared_ptr<TEDevice>& device) = 0;
    virtual void deviceManagerRemovedDevice(TamberElementsManager& manager,
                                            const std::shared_ptr<TEDevice>& device) = 0;
};
