/*
 * Hands the base class the registry names "accelerometer" and "accel", and reports the type as
 * DATypeAccelerometer.
 */
#include <Diagnostics/Shared/Components/DAAccelerometerComponent.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DAAccelerometerComponent::DAAccelerometerComponent() : DARegistryNameComponent({"accelerometer", "accel"}) {}

std::optional<std::string> DAAccelerometerComponent::type() const
{
    return DATypeAccelerometer;
}
