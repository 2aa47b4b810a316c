/*
 * Leaves detection to the inherited registry lookup of one name and supplies the type string.
 */
#include <Diagnostics/Shared/DAHeartRateSensorComponent.h>

#include <Diagnostics/Shared/DAVocabulary.h>

DAHeartRateSensorComponent::DAHeartRateSensorComponent() : DARegistryNameComponent({"lumar"}) {}

std::optional<std::string> DAHeartRateSensorComponent::type() const
{
    return DATypeHeartRateSensor;
}
