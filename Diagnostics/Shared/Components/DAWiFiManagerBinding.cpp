/*
 * Opens the Wi-Fi manager library at run time and hands out two of its functions. Both getters
 * bind first, so callers need no set-up call, but must check the function they receive.
 */
#include <Diagnostics/Shared/Components/DAWiFiManagerBinding.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <string>

DAWiFiManagerBinding& DAWiFiManagerBinding::shared()
{
    static DAWiFiManagerBinding binding;
    return binding;
}

void DAWiFiManagerBinding::bind()
{
    m_once.call([this] {
        std::string why;
        m_library = radios::RuntimeLibrary::open(radios::kWiFiManagerLibraryPath, &why);
        if (!m_library) {
            DAComponentLog().error("%s", why);
            // Both functions stay null, and the attempt is spent: later calls return null without
            // opening or logging again until a reset.
            return;
        }
        m_create = m_library->function<radios::WiFiManagerClientCreateFunction>(radios::kWiFiManagerClientCreateName);
        m_copyDevices = m_library->function<radios::WiFiManagerClientCopyDevicesFunction>(
            radios::kWiFiManagerClientCopyDevicesName);
    });
}

radios::WiFiManagerClientCreateFunction DAWiFiManagerBinding::clientCreate()
{
    bind();
    return m_create;
}

radios::WiFiManagerClientCopyDevicesFunction DAWiFiManagerBinding::clientCopyDevices()
{
    bind();
    return m_copyDevices;
}

void DAWiFiManagerBinding::resetForTesting()
{
    auto& binding = shared();
    binding.m_once.resetForTesting();
    binding.m_library.reset();
    // A failed reopening does not touch the function pointers, so they are cleared here lest they
    // outlive the library they came from.
    binding.m_create = nullptr;
    binding.m_copyDevices = nullptr;
}
