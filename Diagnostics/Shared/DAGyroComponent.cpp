/*
 * Feeds one registry name to the inherited probe and reports a type.
 */
#include <Diagnostics/Shared/DAGyroComponent.h>

#include <Diagnostics/Shared/DAVocabulary.h>

DAGyroComponent::DAGyroComponent() : DARegistryNameComponent({"gyro"}) {}

std::optional<std::string> DAGyroComponent::type() const
{
    return DATypeGyro;
}
