// platform/Services/Bundle.h
#pragma once
#include <Core/Value.h>
#include <memory>
#include <optional>
#include <string>

namespace services {

inline constexpr const char* kBundleIdentifierKey = "BundleIdentifier";
inline constexpr const char* kBundleVersionKey = "BundleVersion";
inline constexpr const char* kBundleShortVersionKey = "BundleShortVersionString";

// A bundle's information: the running program's own (`main`) or the one at a watch path. Described by the
// profile's "bundles" section, or else by the "Info.json" dictionary inside the bundle's folder.
class Bundle {
public:
    static std::shared_ptr<Bundle> main();   // empty when the watch describes no main bundle
    static std::shared_ptr<Bundle> atPath(const std::string& watchPath);   // empty when there is none

    const std::string& path() const { return m_path; }
    const core::Dictionary& infoDictionary() const { return m_info; }
    std::optional<std::string> identifier() const { return text(kBundleIdentifierKey); }
    std::optional<std::string> version() const { return text(kBundleVersionKey); }
    std::optional<std::string> shortVersion() const { return text(kBundleShortVersionKey); }
    std::optional<std::string> text(const std::string& key) const;

    Bundle(std::string path, core::Dictionary info) : m_path(std::move(path)), m_info(std::move(info)) {}

private:
    std::string m_path;
    core::Dictionary m_info;
};

}
