// platform/Services/CrashReportList.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Error.h>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The crash reports the system keeps for submission: the regular files of one watch folder
// (kDefaultWatchFolder), in name order. Symbolic links and folders inside it are not reports.
//
// The list is unavailable (absent) when the folder does not exist or cannot be listed, as on a watch whose
// crash reporter never ran. Safe from any thread. Tests replace the shared list with `setShared`, point it at
// another folder, or make it unavailable.
class CrashReportList {
public:
    static constexpr const char* kDefaultWatchFolder = "/var/mobile/Library/Logs/CrashReports";

    static std::shared_ptr<CrashReportList> shared();
    static void setShared(std::shared_ptr<CrashReportList> list);   // test seam; empty = load again
    static std::shared_ptr<CrashReportList> create();
    // The list keeps its state in the watch file system; the profile has no section for it.
    static std::shared_ptr<CrashReportList> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    // Host paths of the submittable reports, or absent when the list is unavailable.
    std::optional<std::vector<std::string>> submittableLogPaths(core::ErrorPtr* error = nullptr) const;

    std::string watchFolder() const;
    void setWatchFolder(std::string watchFolder);
    void setUnavailable(bool unavailable);

private:
    mutable std::mutex m_mutex;
    std::string m_watchFolder = kDefaultWatchFolder;
    bool m_unavailable = false;
};

}
