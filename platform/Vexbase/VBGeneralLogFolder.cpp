/*
 * Lists the general logs of one folder and opens them by name through a descriptor held for the
 * life of the object. The constructor does all the listing: it opens the folder, keeps the names
 * that rotationNumber accepts, sorts them and stores any failure in m_error. openLog then works
 * relative to m_fd, so it reaches the folder that was listed even if the path has since come to
 * name another one.
 */
#include <Vexbase/VBGeneralLogFolder.h>

#include <Core/WatchFileOpener.h>
#include <Core/WatchPath.h>
#include <Vexbase/DAGeneralLogConstants.h>
#include <Vexbase/VBGeneralLogReader.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

long VBGeneralLogFolder::rotationNumber(const std::string& name)
{
    std::string base(DALogFileName);
    if (name == base)
        return 0;
    // The length test leaves at least one character after the dot; all_of below would accept an
    // empty string.
    if (name.size() <= base.size() + 1 || name.compare(0, base.size(), base) != 0 || name[base.size()] != '.')
        return -1;
    std::string digits = name.substr(base.size() + 1);
    // At most nine digits, so the value (up to 999999999) fits even a 32-bit long. The digit test
    // also keeps out the signs and spaces that strtol would take.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    long n = std::strtol(digits.c_str(), nullptr, 10);
    // A suffix of 0 is refused, since 0 stands for the base name alone.
    return n > 0 ? n : -1;
}

VBGeneralLogFolder::VBGeneralLogFolder(const std::string& hostDirectory) : m_path(hostDirectory)
{
    core::ErrorPtr error;
    if (core::WatchPath::watchPath(hostDirectory)) {
        m_fd = core::WatchFileOpener::openHost(hostDirectory, O_RDONLY | O_DIRECTORY, 0, &error);
    } else {
        m_fd.reset(::open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!m_fd.valid())
            error = core::fileError(errno, "Cannot open the log folder", hostDirectory);
    }
    if (!m_fd.valid()) {
        if (!error || error->code() != ENOENT)
            m_error = error;
        return;
    }
    // closedir closes the descriptor its stream was made from, so the stream gets a duplicate and
    // m_fd stays open for openLog.
    DIR* dir = ::fdopendir(::fcntl(m_fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!dir) {
        m_error = core::fileError(errno, "Cannot read the log folder", hostDirectory);
        return;
    }
    std::vector<std::pair<long, std::string>> found;
    // readdir returns null both at the end and on failure; only an errno cleared before each call
    // tells the two apart.
    errno = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (long n = rotationNumber(name); n >= 0)
            found.emplace_back(n, std::move(name));
        errno = 0;
    }
    // Names found before the failure are still sorted and kept.
    if (errno != 0)
        m_error = core::fileError(errno, "Cannot read the log folder", hostDirectory);
    ::closedir(dir);
    // Highest rotation number (oldest) first; "general.log" (0), the newest, last.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (auto& f : found)
        m_names.push_back(std::move(f.second));
}

std::unique_ptr<VBGeneralLogReader> VBGeneralLogFolder::openLog(const std::string& name, core::ErrorPtr* error) const
{
    if (!m_fd.valid())
        return nullptr;
    auto fd = core::WatchFileOpener::openForReadingAt(m_fd.get(), name, error, m_path + "/" + name);
    if (!fd.valid())
        return nullptr;
    return std::make_unique<VBGeneralLogReader>(std::move(fd));
}
