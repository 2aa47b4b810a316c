// Diagnostics/Shared/Components/DAProxilBinding.h
#pragma once
#include <Core/Once.h>
#include <Radios/PXHardwareManager.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/SecureElement.h>
#include <memory>

// The near-field (Proxil) library, which the app does not link: opened by its system path on first use and
// kept open, its secure-element, hardware-manager and remote-admin-manager classes looked up by name once.
// Each is empty when the watch lacks the library or that class.
class DAProxilBinding {
public:
    static DAProxilBinding& shared();
    const radios::PXSecureElementClass* secureElementClass();
    const radios::PXHardwareManagerClass* hardwareManagerClass();
    const radios::PXRemoteAdminManagerClass* remoteAdminManagerClass();
    static void resetForTesting();   // the next use binds again

private:
    void bind();
    core::Once m_once;
    std::shared_ptr<radios::RuntimeLibrary> m_library;
    const radios::PXSecureElementClass* m_secureElementClass = nullptr;
    const radios::PXHardwareManagerClass* m_hardwareManagerClass = nullptr;
    const radios::PXRemoteAdminManagerClass* m_remoteAdminManagerClass = nullptr;
};
