// platform/Services/FileAttributes.h
#pragma once
#include <Core/Date.h>
#include <Core/DeviceProfile.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace services {

// Attributes of files on the watch. The creation date of a watch path is what the profile's "files" section
// sets for it (a watch whose history it describes), or else the birth time the watch file system keeps.
class FileAttributes {
public:
    static std::shared_ptr<FileAttributes> shared();
    static void setShared(std::shared_ptr<FileAttributes> attributes);   // test seam; empty = load again
    static std::shared_ptr<FileAttributes> create();
    static std::shared_ptr<FileAttributes> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    // Absent for a path that does not exist (or is refused by the watch file system).
    std::optional<core::Date> creationDate(const std::string& watchPath) const;
    void setCreationDate(const std::string& watchPath, core::Date date);

    core::ErrorPtr loadError() const { return m_loadError; }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, core::Date> m_creationDates;   // by normalized watch path
    core::ErrorPtr m_loadError;
};

// The creation date of a watch path (through the shared attributes).
std::optional<core::Date> fileCreationDate(const std::string& watchPath);

}
