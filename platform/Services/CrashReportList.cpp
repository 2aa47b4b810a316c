/*
 * Hands out the host paths of the regular files in one watch folder, through a process-wide list
 * that can be replaced. The folder and the unavailable flag are guarded by m_mutex;
 * submittableLogPaths copies the folder and lets go of the lock before touching the file system,
 * so a slow disk does not hold up the setters. Nothing is cached: each call lists the folder anew.
 */
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Hardware/SharedInstance.h>
#include <Services/CrashReportList.h>
#include <cerrno>
#include <sys/stat.h>

namespace services {

namespace {
hw::SharedInstance<CrashReportList>& instance()
{
    static hw::SharedInstance<CrashReportList> shared;
    return shared;
}
}

std::shared_ptr<CrashReportList> CrashReportList::shared()
{
    return instance().get();
}

void CrashReportList::setShared(std::shared_ptr<CrashReportList> list)
{
    instance().set(std::move(list));
}

std::shared_ptr<CrashReportList> CrashReportList::create()
{
    return std::make_shared<CrashReportList>();
}

std::shared_ptr<CrashReportList> CrashReportList::fromProfile(const core::DeviceProfile&, core::ErrorPtr*)
{
    return create();
}

std::string CrashReportList::watchFolder() const
{
    std::lock_guard lock(m_mutex);
    return m_watchFolder;
}

void CrashReportList::setWatchFolder(std::string watchFolder)
{
    std::lock_guard lock(m_mutex);
    m_watchFolder = std::move(watchFolder);
}

void CrashReportList::setUnavailable(bool unavailable)
{
    std::lock_guard lock(m_mutex);
    m_unavailable = unavailable;
}

std::optional<std::vector<std::string>> CrashReportList::submittableLogPaths(core::ErrorPtr* error) const
{
    std::string folder;
    {
        std::lock_guard lock(m_mutex);
        if (m_unavailable) {
            if (error)
                *error = core::fileError(ENOENT, "crash-report list unavailable", m_watchFolder);
            return std::nullopt;
        }
        folder = m_watchFolder;
    }
    // Fails for a folder that leads out of the watch root, such as /../outside, before anything is
    // listed.
    auto hostFolder = core::WatchPath::hostPath(folder, error);
    if (!hostFolder)
        return std::nullopt;
    auto names = core::WatchFileSystem::listDirectory(folder, error);
    if (!names)
        return std::nullopt;
    // From here the result is present, even if empty: an empty folder differs from an unavailable
    // list.
    std::vector<std::string> paths;
    paths.reserve(names->size());
    for (const auto& name : *names) {
        // A file that vanishes after the listing makes lstat fail and is left out without failing
        // the call.
        std::string path = *hostFolder + "/" + name;
        struct stat info {};
        // lstat: a link in the folder is not followed, whatever it points at.
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            paths.push_back(std::move(path));
    }
    return paths;
}

}
