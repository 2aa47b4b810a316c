#include <Diagnostics/Shared/Components/DAProxilBinding.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <string>

DAProxilBinding& DAProxilBinding::shared()
{
    static DAProxilBinding binding;
    return binding;
}

const radios::PXSecureElementClass* DAProxilBinding::secureElementClass()
{
    m_once.call([this] {
        std::string why;
        m_library = radios::RuntimeLibrary::open(radios::kProxilLibraryPath, &why);
        if (!m_library) {
            DAComponentLog().error("%s", why);
            return;
        }
        m_secureElementClass = m_library->symbol<radios::PXSecureElementClass>(radios::kPXSecureElementClassName);
    });
    return m_secureElementClass;
}

void DAProxilBinding::resetForTesting()
{
    auto& binding = shared();
    binding.m_once.resetForTesting();
    binding.m_library.reset();
    binding.m_secureElementClass = nullptr;
}
