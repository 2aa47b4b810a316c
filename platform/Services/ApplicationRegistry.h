// platform/Services/ApplicationRegistry.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace services {

// The applications the watch knows, by bundle identifier: whether each is installed, its versions and its
// localized display name.
//
// State comes from the profile's "applications" section and, for identifiers the profile does not list, from
// the watch file kRegistryWatchPath (a seeded watch keeps its apps there). Both hold one object:
//
//     {"com.example.weather": {"installed": true, "name": "Weather",
//                              "shortVersion": "34", "bundleVersion": "1.2"}}
//
// "installed" defaults to true; the other keys are optional texts. The watch file is read once, on the first
// lookup that needs it; a file that cannot be read or parsed counts as listing nothing (logged once).
// Safe from any thread. Tests replace the shared registry with `setShared` or set records directly.
class ApplicationRegistry {
public:
    static constexpr const char* kRegistryWatchPath = "/var/mobile/Library/ApplicationRegistry/applications.json";

    struct Record {
        std::string bundleIdentifier;
        bool installed = true;
        std::optional<std::string> localizedName;
        std::optional<std::string> shortVersionString;
        std::optional<std::string> bundleVersion;
    };

    static std::shared_ptr<ApplicationRegistry> shared();
    static void setShared(std::shared_ptr<ApplicationRegistry> registry);   // test seam; empty = load again
    static std::shared_ptr<ApplicationRegistry> create();
    static std::shared_ptr<ApplicationRegistry> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    // The record of an identifier, or absent when the watch has never heard of it.
    std::optional<Record> applicationRecordForBundleIdentifier(const std::string& bundleIdentifier) const;
    // An app the registry has no record of is not installed.
    bool isInstalled(const std::string& bundleIdentifier) const;

    void setRecord(Record record);
    void removeRecord(const std::string& bundleIdentifier);
    // Whether lookups fall back to the watch file (on by default).
    void setReadsWatchFile(bool reads);

    core::ErrorPtr loadError() const { return m_loadError; }

    // Reads the records of a section or watch file; an error names the place of the first problem.
    static std::optional<std::map<std::string, Record>> recordsFromValue(const core::Value& value,
                                                                         const std::string& place,
                                                                         core::ErrorPtr* error);

private:
    void loadWatchFileLocked() const;

    mutable std::mutex m_mutex;
    std::map<std::string, Record> m_records;
    mutable std::optional<std::map<std::string, Record>> m_fileRecords;
    bool m_readsWatchFile = true;
    core::ErrorPtr m_loadError;
};

}
