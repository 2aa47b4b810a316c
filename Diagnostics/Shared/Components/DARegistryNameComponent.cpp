/*
 * Searches the registry for each name in turn, stopping at the first hit; no names means absent.
 */
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

#include <Diagnostics/Shared/Components/DARegistryUtilities.h>

bool DARegistryNameComponent::isPresent()
{
    for (const auto& name : m_names)
        if (isRegistryNamePresent(name.c_str()))
            return true;
    return false;
}
