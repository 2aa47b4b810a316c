/*
 * Supplies the entry name and the type to the shared registry-name component.
 */
#include <Diagnostics/Shared/Components/DAGyroComponent.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DAGyroComponent::DAGyroComponent() : DARegistryNameComponent({"gyro"}) {}

std::optional<std::string> DAGyroComponent::type() const
{
    return DATypeGyro;
}
