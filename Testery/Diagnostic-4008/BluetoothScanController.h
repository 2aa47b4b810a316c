// Testery/Diagnostic-4008/BluetoothScanController.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticController.h>

// The Bluetooth scan check: one 10.0-s discovery scan (2.0-s grace for a late stop report) through
// OSDBluetooth. Status 0 after a clean scan, whatever it found; otherwise the code of the scan's first error
// (2101 to 2109). A check cancelled before the scan ends stores nothing.
class BluetoothScanController : public VKDiagnosticController {
public:
    static constexpr double kScanTime = 10.0;
    static constexpr double kGracePeriod = 2.0;

    void start() override;
    core::Value checkPresence();
};
