// The "sensors" section of a device profile: any text must give the simulated crown and motion or an error,
// and what loads must be safe to use.
#include <Core/DeviceProfile.h>
#include <Hardware/CrownWearer.h>
#include <Sensors/SimulatedCrown.h>
#include <Sensors/SimulatedMotion.h>

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text = "{\"sensors\": " + std::string(reinterpret_cast<const char*>(data), size) + "}";
    core::ErrorPtr error;
    auto profile = core::DeviceProfile::fromJson(text, "fuzz.json", &error);
    if (!profile)
        return 0;
    auto crown = sensors::SimulatedCrown::fromProfile(*profile, &error);
    // A turn planned with the profile's steps per turn, as the wearer's crown steps are.
    hw::CrownWearer::plan(core::Dictionary{{"degrees", 370.0}, {"speed", 720.0}}, crown->stepsPerTurn());
    if (auto device = crown->opticalSensor()) {
        uint8_t mode = 0;
        device->getDeviceOperatingMode(&mode, nullptr);
    }
    auto motion = sensors::SimulatedMotion::fromProfile(*profile, &error);
    motion->deviceMotionAt(0, 0);
    motion->nextReading(sensors::MotionSensor::Accelerometer, 0);
    motion->nextReading(sensors::MotionSensor::Gyroscope, 0);
    return 0;
}
