// platform/Radios/RuntimeLibrary.h
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <typeindex>
#include <vector>

namespace radios {

// A platform library that a program opens by its system path at run time and whose symbols it looks up by
// name, instead of linking it. The simulated watch installs its libraries in the catalogue; a watch may lack
// one (opening fails) or ship one without some symbol (the lookup fails).
//
//     auto library = RuntimeLibrary::open(kWiFiManagerLibraryPath, &why);
//     auto create = library ? library->function<WiFiManagerClientCreateFunction>("WiFiManagerClientCreate") : nullptr;
class RuntimeLibrary {
public:
    // The library, or empty (and the reason in `*error`) when the watch has none at that path.
    static std::shared_ptr<RuntimeLibrary> open(const std::string& path, std::string* error = nullptr);

    const std::string& path() const { return m_path; }

    // A symbol of the given type by name; empty when the library lacks it or it has another type.
    template <typename T>
    const T* symbol(const std::string& name) const
    {
        auto it = m_symbols.find(name);
        if (it == m_symbols.end() || it->second.type != std::type_index(typeid(T)))
            return nullptr;
        return static_cast<const T*>(it->second.address);
    }
    // A function by name (F is a function pointer type); empty when missing or of another type.
    template <typename F>
    F function(const std::string& name) const
    {
        const F* f = symbol<F>(name);
        return f ? *f : nullptr;
    }

    struct Symbol {
        std::type_index type;
        const void* address;
    };
    RuntimeLibrary(std::string path, std::map<std::string, Symbol> symbols)
        : m_path(std::move(path)), m_symbols(std::move(symbols)) {}

private:
    std::string m_path;
    std::map<std::string, Symbol> m_symbols;
};

// The libraries installed on the simulated watch. The radio substitutes install theirs; a profile or a test
// can remove a library or some of its symbols. Counts the opens so tests can see a library bound once.
class RuntimeLibraryCatalogue {
public:
    static RuntimeLibraryCatalogue& shared();

    template <typename T>
    void addSymbol(const std::string& path, const std::string& name, const T* address)
    {
        std::lock_guard lock(m_mutex);
        m_libraries[path].symbols.insert_or_assign(name, RuntimeLibrary::Symbol{std::type_index(typeid(T)), address});
    }
    void install(const std::string& path);                       // an empty library at that path
    void uninstall(const std::string& path);
    void removeSymbol(const std::string& path, const std::string& name);
    bool isInstalled(const std::string& path) const;
    int openCount(const std::string& path) const;
    void resetOpenCounts();
    // Installs the watch's own libraries (Wi-Fi manager, Proxil) again as their substitutes now describe them.
    void reinstallBuiltIns();

private:
    friend class RuntimeLibrary;
    RuntimeLibraryCatalogue();
    struct Library {
        std::map<std::string, RuntimeLibrary::Symbol> symbols;
        int opens = 0;
    };
    mutable std::mutex m_mutex;
    std::map<std::string, Library> m_libraries;
    std::map<std::string, int> m_failedOpens;
};

}
