/*
 * Resolves three class symbols from a library opened at run time. Each getter runs bind() first,
 * so whichever is called first does the opening, and later calls read the stored pointers.
 */
#include <Diagnostics/Shared/Components/DAProxilBinding.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <string>

DAProxilBinding& DAProxilBinding::shared()
{
    static DAProxilBinding binding;
    return binding;
}

void DAProxilBinding::bind()
{
    m_once.call([this] {
        std::string why;
        m_library = radios::RuntimeLibrary::open(radios::kProxilLibraryPath, &why);
        // A failed open also uses up the once: the pointers stay null and later getters return
        // null without a retry, until resetForTesting().
        if (!m_library) {
            DAComponentLog().error("%s", why);
            return;
        }
        m_secureElementClass = m_library->symbol<radios::PXSecureElementClass>(radios::kPXSecureElementClassName);
        m_hardwareManagerClass =
            m_library->symbol<radios::PXHardwareManagerClass>(radios::kPXHardwareManagerClassName);
        m_remoteAdminManagerClass =
            m_library->symbol<radios::PXRemoteAdminManagerClass>(radios::kPXRemoteAdminManagerClassName);
    });
}

const radios::PXSecureElementClass* DAProxilBinding::secureElementClass()
{
    bind();
    return m_secureElementClass;
}

const radios::PXHardwareManagerClass* DAProxilBinding::hardwareManagerClass()
{
    bind();
    return m_hardwareManagerClass;
}

const radios::PXRemoteAdminManagerClass* DAProxilBinding::remoteAdminManagerClass()
{
    bind();
    return m_remoteAdminManagerClass;
}

void DAProxilBinding::resetForTesting()
{
    auto& binding = shared();
    // Re-arming the once lets the next getter bind again; the pointers are cleared along with the
    // library because they were looked up in it.
    binding.m_once.resetForTesting();
    binding.m_library.reset();
    binding.m_secureElementClass = nullptr;
    binding.m_hardwareManagerClass = nullptr;
    binding.m_remoteAdminManagerClass = nullptr;
}
