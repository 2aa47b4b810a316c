// platform/System/WearerRegistration.h
#pragma once
#include <functional>
#include <memory>
#include <mutex>

namespace sys {

class WearerDispatch;

// A substitute's wearer handlers, installed once into this process's wearer dispatch (and again when a test
// has replaced the dispatch). Substitutes call `ensure` from their `shared()`; a handler that runs while it is
// being installed (the steps of a lasting action it missed) may reach `shared()` again.
class WearerRegistration {
public:
    using Install = std::function<void(WearerDispatch&)>;
    explicit WearerRegistration(Install install) : m_install(std::move(install)) {}
    void ensure();

private:
    std::recursive_mutex m_mutex;
    std::weak_ptr<WearerDispatch> m_installedIn;
    Install m_install;
};

}
