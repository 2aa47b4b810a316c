// platform/Sensors/TKManager.h
#pragma once
#include <Sensors/TKDevice.h>
#include <memory>

// The optical sensor driver's entry point: the watch's sensor device, or none when the watch has none.
class TKManager {
public:
    static std::shared_ptr<TKDevice> defaultDevice();
};
