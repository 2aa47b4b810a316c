/*
 * Gives the shared registry-name component its entry name, "lumar", and the heart rate sensor's
 * type.
 */
#include <Diagnostics/Shared/Components/DAHeartRateSensorComponent.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DAHeartRateSensorComponent::DAHeartRateSensorComponent() : DARegistryNameComponent({"lumar"}) {}

std::optional<std::string> DAHeartRateSensorComponent::type() const
{
    return DATypeHeartRateSensor;
}
