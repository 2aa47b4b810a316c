/*
 * Hands the base class the single registry name "als", and reports the type as DATypeALS.
 */
#include <Diagnostics/Shared/Components/DAAmbientLightSensorComponent.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DAAmbientLightSensorComponent::DAAmbientLightSensorComponent() : DARegistryNameComponent({"als"}) {}

std::optional<std::string> DAAmbientLightSensorComponent::type() const
{
    return DATypeALS;
}
