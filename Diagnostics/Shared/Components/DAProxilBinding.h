// Diagnostics/Shared/Components/DAProxilBinding.h
#pragma once
#include <Core/Once.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/SecureElement.h>
#include <memory>

// The near-field (Proxil) library, which the app does not link: opened by its system path on first use and
// kept open, its secure-element class looked up by name once. Empty when the watch lacks either.
class DAProxilBinding {
public:
    static DAProxilBinding& shared();
    const radios::PXSecureElementClass* secureElementClass();
    static void resetForTesting();   // the next use binds again

private:
    core::Once m_once;
    std::shared_ptr<radios::RuntimeLibrary> m_library;
    const radios::PXSecureElementClass* m_secureElementClass = nullptr;
};
