/*
 * Gives the inherited presence probe a single registry name and adds the matching type string.
 */
#include <Diagnostics/Shared/DAAmbientLightSensorComponent.h>

#include <Diagnostics/Shared/DAVocabulary.h>

DAAmbientLightSensorComponent::DAAmbientLightSensorComponent() : DARegistryNameComponent({"als"}) {}

std::optional<std::string> DAAmbientLightSensorComponent::type() const
{
    return DATypeALS;
}
