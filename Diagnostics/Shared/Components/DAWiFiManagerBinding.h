// Diagnostics/Shared/Components/DAWiFiManagerBinding.h
#pragma once
#include <Core/Once.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/WiFiManager.h>
#include <memory>

// The Wi-Fi manager library, which the app does not link: opened by its system path on first use and kept
// open, its two functions looked up by name once. Either function is empty when the watch lacks it.
class DAWiFiManagerBinding {
public:
    static DAWiFiManagerBinding& shared();
    radios::WiFiManagerClientCreateFunction clientCreate();
    radios::WiFiManagerClientCopyDevicesFunction clientCopyDevices();
    static void resetForTesting();   // the next use binds again

private:
    void bind();
    core::Once m_once;
    std::shared_ptr<radios::RuntimeLibrary> m_library;
    radios::WiFiManagerClientCreateFunction m_create = nullptr;
    radios::WiFiManagerClientCopyDevicesFunction m_copyDevices = nullptr;
};
