/*
 * Simulates opening a system library at run time from an in-process catalogue of paths and typed
 * symbol addresses. The Wi-Fi and near-field substitutes decide which built-in libraries and
 * symbols are entered, but they are consulted only when the built-ins are reinstalled, so changing
 * a substitute has no effect on the catalogue until then. Opening a path counts the attempt and
 * hands out a library with its own copy of the symbol table. Catalogue state is guarded by one
 * mutex, which open() also takes as a friend.
 */
#include <Radios/PXHardwareManager.h>
#include <Radios/RuntimeLibrary.h>
#include <Radios/SecureElement.h>
#include <Radios/WiFiManager.h>

namespace radios {

std::shared_ptr<RuntimeLibrary> RuntimeLibrary::open(const std::string& path, std::string* error)
{
    auto& catalogue = RuntimeLibraryCatalogue::shared();
    std::lock_guard lock(catalogue.m_mutex);
    auto it = catalogue.m_libraries.find(path);
    if (it == catalogue.m_libraries.end()) {
        // Failures are counted apart from the libraries, because a path that is not installed has
        // no entry to hold a count.
        ++catalogue.m_failedOpens[path];
        if (error)
            *error = path + ": cannot open shared object file: No such file or directory";
        return {};
    }
    ++it->second.opens;
    // The symbol map is copied, so a library already open keeps its symbols after a later
    // removeSymbol() or uninstall().
    return std::make_shared<RuntimeLibrary>(path, it->second.symbols);
}

RuntimeLibraryCatalogue::RuntimeLibraryCatalogue()
{
    // This runs while the static in shared() is still being initialised, so the code it calls must
    // work on this object and not go through shared().
    reinstallBuiltIns();
}

void RuntimeLibraryCatalogue::reinstallBuiltIns()
{
    // Symbols are stored as addresses, so the objects behind them must outlive the libraries
    // handed out; being static ensures that. For a function the address is that of a pointer
    // variable, which function() dereferences.
    static const WiFiManagerClientCreateFunction clientCreate = &WiFiManager::clientCreate;
    static const WiFiManagerClientCopyDevicesFunction clientCopyDevices = &WiFiManager::clientCopyDevices;
    static const PXSecureElementClass secureElementClass{&NearField::embeddedSecureElement};
    static const PXHardwareManagerClass hardwareManagerClass{&PXHardwareManager::sharedHardwareManager};
    static const PXRemoteAdminManagerClass remoteAdminClass{&PXRemoteAdminManager::sharedRemoteAdminManager};

    // Starting from an uninstalled path clears old symbols and the count of successful opens. The
    // lock is left to the single steps, since the mutex is not recursive.
    uninstall(kWiFiManagerLibraryPath);
    auto wifi = WiFiManager::shared();
    if (wifi->libraryInstalled()) {
        install(kWiFiManagerLibraryPath);
        auto missing = wifi->missingFunctions();
        // addSymbol() creates a missing library entry, so it must stay inside the check that the
        // library is installed.
        if (!missing.count(kWiFiManagerClientCreateName))
            addSymbol(kWiFiManagerLibraryPath, kWiFiManagerClientCreateName, &clientCreate);
        if (!missing.count(kWiFiManagerClientCopyDevicesName))
            addSymbol(kWiFiManagerLibraryPath, kWiFiManagerClientCopyDevicesName, &clientCopyDevices);
    }

    uninstall(kProxilLibraryPath);
    auto nearField = NearField::shared();
    if (nearField->libraryInstalled()) {
        install(kProxilLibraryPath);
        if (nearField->hasSecureElementClass())
            addSymbol(kProxilLibraryPath, kPXSecureElementClassName, &secureElementClass);
        if (nearField->hasManagerClasses()) {
            addSymbol(kProxilLibraryPath, kPXHardwareManagerClassName, &hardwareManagerClass);
            addSymbol(kProxilLibraryPath, kPXRemoteAdminManagerClassName, &remoteAdminClass);
        }
    }
}

RuntimeLibraryCatalogue& RuntimeLibraryCatalogue::shared()
{
    static RuntimeLibraryCatalogue catalogue;
    return catalogue;
}

void RuntimeLibraryCatalogue::install(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    // The subscript creates an empty entry if there is none; an existing library keeps its symbols
    // and count.
    m_libraries[path];
}

void RuntimeLibraryCatalogue::uninstall(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_libraries.erase(path);
}

void RuntimeLibraryCatalogue::removeSymbol(const std::string& path, const std::string& name)
{
    std::lock_guard lock(m_mutex);
    auto it = m_libraries.find(path);
    if (it != m_libraries.end())
        it->second.symbols.erase(name);
}

bool RuntimeLibraryCatalogue::isInstalled(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    return m_libraries.count(path) != 0;
}

int RuntimeLibraryCatalogue::openCount(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    int count = 0;
    // Both counts can apply to one path: two failed opens, then an install and one successful
    // open, give 3. Uninstalling drops the successful ones but keeps the failures.
    if (auto it = m_libraries.find(path); it != m_libraries.end())
        count += it->second.opens;
    if (auto it = m_failedOpens.find(path); it != m_failedOpens.end())
        count += it->second;
    return count;
}

void RuntimeLibraryCatalogue::resetOpenCounts()
{
    std::lock_guard lock(m_mutex);
    for (auto& [path, library] : m_libraries)
        library.opens = 0;
    m_failedOpens.clear();
}

}
