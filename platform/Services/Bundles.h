// platform/Services/Bundles.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace services {

// The bundle information the watch describes: "main" for the running program, and others by watch path.
// Loaded from the profile's "bundles" section; tests replace it with `setShared` or set entries directly.
class Bundles {
public:
    static constexpr const char* kMain = "main";

    static std::shared_ptr<Bundles> shared();
    static void setShared(std::shared_ptr<Bundles> bundles);   // test seam; empty = load again
    static std::shared_ptr<Bundles> create();
    static std::shared_ptr<Bundles> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    std::optional<core::Dictionary> info(const std::string& key) const;   // "main" or a normalized watch path
    void setInfo(const std::string& key, core::Dictionary info);

    core::ErrorPtr loadError() const { return m_loadError; }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, core::Dictionary> m_info;
    core::ErrorPtr m_loadError;
};

}
