#include <Core/TempFiles.h>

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
    if (this != &other)
        reset(other.release());
    return *this;
}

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
    std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 2);
    std::string name(nameTemplate);
    for (size_t i = start; i < name.size(); ++i)
        name[i] = alphabet[pick(device)];
    return name;
}

bool suffixIsName(std::string_view suffix)
{
    return suffix.find('/') == std::string_view::npos && suffix.find('\0') == std::string_view::npos;
}

}

std::optional<TempFiles::File> TempFiles::makeHostFile(const std::string& hostDirectory, std::string_view nameTemplate,
                                                       std::string_view suffix, ErrorPtr* error)
{
    size_t start = randomStart(nameTemplate);
    if (start == std::string_view::npos || !suffixIsName(suffix)) {
        setError(error, fileError(EINVAL, "Bad temporary file template", nameTemplate));
        return std::nullopt;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = hostDirectory + "/" + fill(nameTemplate, start) + std::string(suffix);
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            File file;
            file.hostPath = path;
            file.watchPath = WatchPath::watchPath(path).value_or(std::string());
            file.fd.reset(fd);
            return file;
        }
        if (errno != EEXIST) {
            setError(error, fileError(errno, "Cannot make a temporary file in", hostDirectory));
            return std::nullopt;
        }
    }
    setError(error, fileError(EEXIST, "No free temporary file name in", hostDirectory));
    return std::nullopt;
}

std::optional<std::string> TempFiles::makeHostDirectory(const std::string& hostDirectory,
                                                        std::string_view nameTemplate, ErrorPtr* error)
{
    size_t start = randomStart(nameTemplate);
    if (start == std::string_view::npos) {
        setError(error, fileError(EINVAL, "Bad temporary folder template", nameTemplate));
        return std::nullopt;
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::string path = hostDirectory + "/" + fill(nameTemplate, start);
        if (::mkdir(path.c_str(), 0700) == 0)
            return path;
        if (errno != EEXIST) {
            setError(error, fileError(errno, "Cannot make a temporary folder in", hostDirectory));
            return std::nullopt;
        }
    }
    setError(error, fileError(EEXIST, "No free temporary folder name in", hostDirectory));
    return std::nullopt;
}

std::optional<TempFiles::File> TempFiles::makeFile(std::string_view watchDirectory, std::string_view nameTemplate,
                                                   std::string_view suffix, ErrorPtr* error)
{
    if (!WatchFileSystem::makeDirectories(watchDirectory, 0755, error))
        return std::nullopt;
    auto host = WatchPath::hostPath(watchDirectory, error);
    if (!host)
        return std::nullopt;
    return makeHostFile(*host, nameTemplate, suffix, error);
}

std::optional<std::string> TempFiles::makeDirectory(std::string_view watchDirectory, std::string_view nameTemplate,
                                                    ErrorPtr* error)
{
    if (!WatchFileSystem::makeDirectories(watchDirectory, 0755, error))
        return std::nullopt;
    auto host = WatchPath::hostPath(watchDirectory, error);
    if (!host)
        return std::nullopt;
    auto made = makeHostDirectory(*host, nameTemplate, error);
    if (!made)
        return std::nullopt;
    auto watch = WatchPath::watchPath(*made);
    if (!watch) {
        setError(error, fileError(EPERM, "Temporary folder outside the watch root", *made));
        return std::nullopt;
    }
    return watch;
}

}
