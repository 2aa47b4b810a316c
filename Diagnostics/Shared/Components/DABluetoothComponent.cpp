/*
 * Builds the Bluetooth profile by putting the address, or null when the device gives none, ahead
 * of the base component's entries; presence is left to the registry-name base class.
 */
#include <Diagnostics/Shared/Components/DABluetoothComponent.h>

#include <Diagnostics/Shared/Components/DADeviceAnswer.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Diagnostics/Shared/Engine/DAVocabulary.h>

DABluetoothComponent::DABluetoothComponent() : DARegistryNameComponent({"bluetooth"}) {}

std::optional<std::string> DABluetoothComponent::type() const
{
    return DATypeBluetooth;
}

core::Value DABluetoothComponent::bluetoothAddress() const
{
    return stringOrNull(DADeviceAnswer::text("BluetoothAddress"));
}

std::optional<core::MutableDictionary> DABluetoothComponent::profile()
{
    core::MutableDictionary entry;
    entry.set("bluetoothAddress", bluetoothAddress());
    // Without a base profile, the address is still returned alone.
    if (auto base = DAComponent::profile())
        entry.addEntries(base->build());
    return entry;
}
