/*
 * Answers when a file on the watch was created. A profile or a setter fills a map keyed by
 * normalized path; a lookup tries that map first and asks the watch file system only when it has
 * no entry. The free function at the end goes through the shared instance.
 */
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/FileAttributes.h>

namespace services {

namespace {
hw::SharedInstance<FileAttributes>& instance()
{
    static hw::SharedInstance<FileAttributes> shared;
    return shared;
}
}

std::shared_ptr<FileAttributes> FileAttributes::shared()
{
    return instance().get();
}

void FileAttributes::setShared(std::shared_ptr<FileAttributes> attributes)
{
    instance().set(std::move(attributes));
}

std::shared_ptr<FileAttributes> FileAttributes::create()
{
    return std::make_shared<FileAttributes>();
}

std::shared_ptr<FileAttributes> FileAttributes::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto attributes = create();
    core::ErrorPtr failure = hw::readProfileSection(profile, "files", [&](const hw::ProfileNode& section) {
        section.allowOnly({"creationDates"});
        if (auto dates = section.optionalMember("creationDates")) {
            dates->forEachMember([&](const std::string& path, const hw::ProfileNode& node) {
                // setCreationDate silently ignores a path that cannot be normalized, so the check
                // is made here, where it can be reported against its node.
                if (!core::WatchPath::normalize(path))
                    node.fail("expected an absolute watch path");
                double t = node.number();
                if (t < 0 || t > 4e9)
                    node.fail("expected seconds since 1970");
                attributes->setCreationDate(path, core::Date::fromTimeIntervalSince1970(t));
            });
        }
    });
    if (failure) {
        // A failure midway may leave some dates already set. Starting again from an empty object
        // drops them, so a wrong section counts for nothing as a whole.
        attributes = create();
        attributes->m_loadError = failure;
        if (error)
            *error = failure;
    }
    return attributes;
}

std::optional<core::Date> FileAttributes::creationDate(const std::string& watchPath) const
{
    auto normal = core::WatchPath::normalize(watchPath);
    if (!normal)
        return std::nullopt;
    {
        // The lock covers the map lookup only and ends with the block, before the file system is
        // asked.
        std::lock_guard lock(m_mutex);
        auto it = m_creationDates.find(*normal);
        if (it != m_creationDates.end())
            return it->second;
    }
    auto dates = core::WatchFileSystem::fileDates(*normal);
    if (!dates)
        return std::nullopt;
    return dates->created;
}

void FileAttributes::setCreationDate(const std::string& watchPath, core::Date date)
{
    auto normal = core::WatchPath::normalize(watchPath);
    if (!normal)
        return;
    std::lock_guard lock(m_mutex);
    // Two spellings that normalize to one path share an entry, and the later date replaces the
    // earlier.
    m_creationDates[*normal] = date;
}

std::optional<core::Date> fileCreationDate(const std::string& watchPath)
{
    return FileAttributes::shared()->creationDate(watchPath);
}

}
