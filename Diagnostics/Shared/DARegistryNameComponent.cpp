/*
 * Succeeds at the first registered name; an empty name list means not present.
 */
#include <Diagnostics/Shared/DARegistryNameComponent.h>

#include <Diagnostics/Shared/DARegistryUtilities.h>

bool DARegistryNameComponent::isPresent()
{
    for (const auto& name : m_names)
        if (isRegistryNamePresent(name.c_str()))
            return true;
    return false;
}
