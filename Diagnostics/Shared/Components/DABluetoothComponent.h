// Diagnostics/Shared/Components/DABluetoothComponent.h
#pragma once
#include <Diagnostics/Shared/Components/DARegistryNameComponent.h>

// Present when the service plane has an entry named "bluetooth"; its profile adds "bluetoothAddress".
class DABluetoothComponent : public DARegistryNameComponent {
public:
    DABluetoothComponent();
    std::optional<std::string> type() const override;
    std::optional<core::MutableDictionary> profile() override;
    core::Value bluetoothAddress() const;   // the address text, or the null value
};
