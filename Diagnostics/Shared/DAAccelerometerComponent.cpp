/*
 * Supplies two registry names, tried in order by the inherited probe, and a type string.
 */
#include <Diagnostics/Shared/DAAccelerometerComponent.h>

#include <Diagnostics/Shared/DAVocabulary.h>

DAAccelerometerComponent::DAAccelerometerComponent() : DARegistryNameComponent({"accelerometer", "accel"}) {}

std::optional<std::string> DAAccelerometerComponent::type() const
{
    return DATypeAccelerometer;
}
