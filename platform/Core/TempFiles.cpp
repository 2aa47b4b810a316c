/*
 * Creates files and folders under random names by drawing a name, trying to create it exclusively
 * and drawing again when it is taken. The functions that take a folder path first turn it into an
 * open descriptor, then makeAt creates the entry relative to that descriptor, so a later rename of
 * the folder cannot redirect it. Failures come back as nullopt or an invalid descriptor, with the
 * reason in `error` when the caller passed one. Nothing here deletes what was made: that stays
 * with the caller.
 */
#include <Core/TempFiles.h>

#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // The source is emptied before reset closes the old descriptor, so one holder owns the number
    // afterwards.
    if (this != &other)
        reset(other.release());
    return *this;
}

// Takes ownership of `fd`. Passing the descriptor already held would close it and keep the dead
// number; the default -1 just closes.
void FileDescriptor::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

namespace {

constexpr int kAttempts = 100;
constexpr size_t kMinimumRandom = 6;

void setError(ErrorPtr* error, ErrorPtr e)
{
    if (error)
        *error = std::move(e);
}

// Where the X's of a template start, or npos when it has fewer than six or names a path.
size_t randomStart(std::string_view nameTemplate)
{
    if (nameTemplate.find('/') != std::string_view::npos || nameTemplate.find('\0') != std::string_view::npos)
        return std::string_view::npos;
    // Counts back from the end, so X's elsewhere do not count: "log.XXXXXXXX" has size 12 and
    // gives 4, while "XXXXXX.txt" gives npos; an extension belongs in the suffix.
    size_t end = nameTemplate.size();
    size_t start = end;
    while (start > 0 && nameTemplate[start - 1] == 'X')
        --start;
    return end - start >= kMinimumRandom ? start : std::string_view::npos;
}

std::string fill(std::string_view nameTemplate, size_t start)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    // Both bounds are included and sizeof counts the closing NUL: 63 bytes, so indexes 0 to 61
    // cover the 62 letters and digits.
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string name(nameTemplate);
    for (size_t i = start; i < name.size(); ++i)
        name[i] = alphabet[pick(device)];
    return name;
}

// A slash would lead into another folder, and a NUL would cut the name short at c_str(), so the
// name answered would not be the one made.
bool suffixIsName(std::string_view suffix)
{
    return suffix.find('/') == std::string_view::npos && suffix.find('\0') == std::string_view::npos;
}

// Makes a new file (or folder) named from the template in the open folder `dirFd`, never through a link:
// answers its name, with `fd` set for a file.
std::optional<std::string> makeAt(int dirFd, std::string_view nameTemplate, std::string_view suffix, bool folder,
                                  FileDescriptor* fd, std::string_view shownFolder, ErrorPtr* error)
{
    size_t start = randomStart(nameTemplate);
    if (start == std::string_view::npos || !suffixIsName(suffix)) {
        setError(error, fileError(EINVAL, folder ? "Bad temporary folder template" : "Bad temporary file template",
                                  nameTemplate));
        return std::nullopt;
    }
    // A fresh name is drawn each time; the bound keeps a run of taken names from looping forever.
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string name = fill(nameTemplate, start) + std::string(suffix);
        // Both calls check and create in one step and fail with EEXIST when the name exists, even
        // as a dangling link, so an existing entry is never opened or reused.
        int made = folder ? ::mkdirat(dirFd, name.c_str(), 0700)
                          : ::openat(dirFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // mkdirat answers 0 and openat a descriptor, so one test serves both; the 0 is no
        // descriptor, and `fd` may be null for a folder.
        if (made >= 0) {
            if (!folder)
                fd->reset(made);
            return name;
        }
        // Only a taken name is worth another draw; a missing permission or a full disk would most
        // likely fail again.
        if (errno != EEXIST) {
            setError(error, fileError(errno, folder ? "Cannot make a temporary folder in" : "Cannot make a temporary file in",
                                      shownFolder));
            return std::nullopt;
        }
    }
    setError(error, fileError(EEXIST, folder ? "No free temporary folder name in" : "No free temporary file name in",
                              shownFolder));
    return std::nullopt;
}

// A host folder: beneath the root through the resolver, elsewhere (a tool's own folder) as it is named.
FileDescriptor openHostFolder(const std::string& hostDirectory, ErrorPtr* error)
{
    if (WatchPath::watchPath(hostDirectory))
        return WatchFileOpener::openHost(hostDirectory, O_RDONLY | O_DIRECTORY, 0, error);
    FileDescriptor fd(::open(hostDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        setError(error, fileError(errno, "Cannot open the folder", hostDirectory));
    return fd;
}

// "/tmp" and "/tmp/" both give "/tmp/name"; an empty folder gives "/name".
std::string joined(std::string_view folder, std::string_view name)
{
    std::string path(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    return path + std::string(name);
}

}

std::optional<TempFiles::NamedFile> TempFiles::makeFileAt(int dirFd, std::string_view nameTemplate,
                                                          std::string_view suffix, std::string_view shownFolder,
                                                          ErrorPtr* error)
{
    NamedFile file;
    auto name = makeAt(dirFd, nameTemplate, suffix, false, &file.fd, shownFolder, error);
    if (!name)
        return std::nullopt;
    file.name = std::move(*name);
    return file;
}

std::optional<TempFiles::File> TempFiles::makeHostFile(const std::string& hostDirectory, std::string_view nameTemplate,
                                                       std::string_view suffix, ErrorPtr* error)
{
    // Needed just until the entry is made: it closes on return, while the file's own descriptor
    // moves out with the result.
    FileDescriptor dir = openHostFolder(hostDirectory, error);
    if (!dir.valid())
        return std::nullopt;
    File file;
    auto name = makeAt(dir.get(), nameTemplate, suffix, false, &file.fd, hostDirectory, error);
    if (!name)
        return std::nullopt;
    file.hostPath = joined(hostDirectory, *name);
    // Empty when the host path has no watch path, as for a folder outside the root.
    file.watchPath = WatchPath::watchPath(file.hostPath).value_or(std::string());
    return file;
}

std::optional<std::string> TempFiles::makeHostDirectory(const std::string& hostDirectory,
                                                        std::string_view nameTemplate, ErrorPtr* error)
{
    FileDescriptor dir = openHostFolder(hostDirectory, error);
    if (!dir.valid())
        return std::nullopt;
    auto name = makeAt(dir.get(), nameTemplate, {}, true, nullptr, hostDirectory, error);
    if (!name)
        return std::nullopt;
    return joined(hostDirectory, *name);
}

std::optional<TempFiles::File> TempFiles::makeFile(std::string_view watchDirectory, std::string_view nameTemplate,
                                                   std::string_view suffix, ErrorPtr* error)
{
    // The folder has to exist before it can be opened below. It is made with 0755, while the file
    // put in it is private.
    if (!WatchFileSystem::makeDirectories(watchDirectory, 0755, error))
        return std::nullopt;
    // Made in the folder as the resolver opened it: a link planted as the folder or on its way is refused.
    FileDescriptor dir = WatchFileOpener::openDirectory(watchDirectory, error);
    if (!dir.valid())
        return std::nullopt;
    File file;
    auto name = makeAt(dir.get(), nameTemplate, suffix, false, &file.fd, watchDirectory, error);
    if (!name)
        return std::nullopt;
    file.watchPath = joined(*WatchPath::normalize(watchDirectory), *name);
    file.hostPath = WatchPath::hostPath(file.watchPath).value_or(std::string());
    return file;
}

std::optional<std::string> TempFiles::makeDirectory(std::string_view watchDirectory, std::string_view nameTemplate,
                                                    ErrorPtr* error)
{
    if (!WatchFileSystem::makeDirectories(watchDirectory, 0755, error))
        return std::nullopt;
    FileDescriptor dir = WatchFileOpener::openDirectory(watchDirectory, error);
    if (!dir.valid())
        return std::nullopt;
    auto name = makeAt(dir.get(), nameTemplate, {}, true, nullptr, watchDirectory, error);
    if (!name)
        return std::nullopt;
    return joined(*WatchPath::normalize(watchDirectory), *name);
}

}
