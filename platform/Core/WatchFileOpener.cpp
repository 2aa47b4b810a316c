/*
 * Opens files by watch path below the root folder and refuses symbolic links beneath it. A path is
 * normalized, the root is opened, and the rest is resolved from that descriptor, by openat2 where
 * the kernel has it and otherwise one component at a time. Opens for reading also pass a check
 * that accepts regular files only. Host paths are first turned into watch paths, except that one
 * entry point also takes files outside the root.
 */
#include <Core/WatchFileOpener.h>

#include <Core/WatchPath.h>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace core {

namespace {

std::atomic<bool> g_forceWalk{false};
std::atomic<bool> g_noOpenat2{false};   // the kernel answered ENOSYS once

void setError(ErrorPtr* error, ErrorPtr e)
{
    if (error)
        *error = std::move(e);
}

bool needsMode(int flags)
{
    // O_TMPFILE consists of several bits and shares one with O_DIRECTORY, so the whole pattern is
    // compared; a plain test would also match opening a folder.
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE;
}

// A link met on the way reads as ELOOP whichever call noticed it (some answer ENOTDIR for a link to a folder).
int linkAwareError(int dirFd, const std::string& name, int code)
{
    struct stat st;
    // The original code is passed in and returned because fstatat may overwrite errno; callers
    // store the result back.
    if (code == ENOTDIR && ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        return ELOOP;
    return code;
}

// Opens `relative` (normalized, no leading "/") below the open root folder, one component at a time.
int walkOpen(int rootFd, const std::string& relative, int flags, mode_t mode)
{
    auto parts = WatchPath::components("/" + relative);
    // An empty path means the root folder itself.
    if (parts.empty())
        return ::openat(rootFd, ".", flags, mode);
    // A duplicate, so that the walk can replace its descriptor at each step while the caller's
    // stays open.
    FileDescriptor current(::fcntl(rootFd, F_DUPFD_CLOEXEC, 0));
    if (!current.valid())
        return -1;
    // For "a/b/c" this opens a, then b below it, and leaves c to the final call with the caller's
    // flags.
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        // O_DIRECTORY matters beside O_NOFOLLOW: with O_PATH alone, a link would be opened as the
        // link itself instead of failing.
        int next = ::openat(current.get(), parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            errno = linkAwareError(current.get(), parts[i], errno);
            return -1;
        }
        current.reset(next);
    }
    // Adds no O_NOFOLLOW of its own for the last component and relies on openWatch having put it
    // into flags.
    int fd = ::openat(current.get(), parts.back().c_str(), flags, mode);
    if (fd < 0)
        errno = linkAwareError(current.get(), parts.back(), errno);
    return fd;
}

int beneathOpen(int rootFd, const std::string& relative, int flags, mode_t mode)
{
    if (!g_forceWalk.load() && !g_noOpenat2.load()) {
        struct open_how how {};
        how.flags = static_cast<uint64_t>(flags);
        // openat2 rejects a nonzero mode when the flags create nothing, where openat would ignore
        // it.
        how.mode = needsMode(flags) ? mode : 0;
        how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
        const char* path = relative.empty() ? "." : relative.c_str();
        long fd = ::syscall(SYS_openat2, rootFd, path, &how, sizeof how);
        if (fd >= 0)
            return static_cast<int>(fd);
        if (errno != ENOSYS) {
            // RESOLVE_BENEATH reports an attempt to leave the root as EXDEV. It becomes EPERM, the
            // code openWatch also gives for a path it cannot normalize.
            errno = errno == EXDEV ? EPERM : linkAwareError(rootFd, path, errno);
            return -1;
        }
        // Remembered for the whole process, so later opens go straight to the walk.
        g_noOpenat2.store(true);
    }
    return walkOpen(rootFd, relative, flags, mode);
}

FileDescriptor openWatch(std::string_view watchPath, int flags, mode_t mode, ErrorPtr* error)
{
    auto normal = WatchPath::normalize(watchPath);
    if (!normal) {
        setError(error, fileError(EPERM, "Not an absolute watch path inside the root", watchPath));
        return {};
    }
    auto root = WatchPath::root(error);
    if (!root)
        return {};
    FileDescriptor rootFd(::open(root->c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.valid()) {
        setError(error, fileError(errno, "Cannot open the watch root", *root));
        return {};
    }
    // Drops the leading slash: "/a/b" becomes "a/b", and "/" becomes empty, which stands for the
    // root. Both ways of opening get the two added flags from here.
    FileDescriptor fd(beneathOpen(rootFd.get(), normal->substr(1), flags | O_CLOEXEC | O_NOFOLLOW, mode));
    if (!fd.valid())
        setError(error, fileError(errno, errno == ELOOP ? "A symbolic link is on the way to" : "Cannot open",
                                  watchPath));
    return fd;
}

// Makes a descriptor opened with O_NONBLOCK a blocking one of a regular file, or fails.
FileDescriptor keepRegularFile(FileDescriptor fd, std::string_view shownPath, ErrorPtr* error)
{
    // The opener has already set the error, so an invalid descriptor passes through untouched.
    if (!fd.valid())
        return fd;
    struct stat st;
    // Looks at the open descriptor and not at the path, so the answer concerns the very file that
    // will be read.
    if (::fstat(fd.get(), &st) != 0) {
        setError(error, fileError(errno, "Cannot read the status of", shownPath));
        return {};
    }
    if (!S_ISREG(st.st_mode)) {
        int code = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        setError(error, fileError(code, "Not a regular file", shownPath));
        return {};
    }
    // The present flags are read first so that only O_NONBLOCK is cleared.
    int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        setError(error, fileError(errno, "Cannot set up", shownPath));
        return {};
    }
    return fd;
}

// O_NONBLOCK keeps the open of a FIFO without a writer from hanging before its type is known, and
// O_NOCTTY keeps a terminal from becoming the controlling one.
constexpr int kReadFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY;

std::optional<std::string> watchPathOfHost(const std::string& hostPath, ErrorPtr* error)
{
    auto watch = WatchPath::watchPath(hostPath);
    if (!watch)
        setError(error, fileError(EPERM, "Not inside the watch root", hostPath));
    return watch;
}

}

FileDescriptor WatchFileOpener::open(std::string_view watchPath, int flags, mode_t mode, ErrorPtr* error)
{
    return openWatch(watchPath, flags, mode, error);
}

FileDescriptor WatchFileOpener::openForReading(std::string_view watchPath, ErrorPtr* error)
{
    return keepRegularFile(openWatch(watchPath, kReadFlags, 0, error), watchPath, error);
}

FileDescriptor WatchFileOpener::openDirectory(std::string_view watchPath, ErrorPtr* error)
{
    return openWatch(watchPath, O_RDONLY | O_DIRECTORY, 0, error);
}

FileDescriptor WatchFileOpener::openHost(const std::string& hostPath, int flags, mode_t mode, ErrorPtr* error)
{
    auto watch = watchPathOfHost(hostPath, error);
    return watch ? openWatch(*watch, flags, mode, error) : FileDescriptor();
}

FileDescriptor WatchFileOpener::openHostForReading(const std::string& hostPath, ErrorPtr* error)
{
    auto watch = watchPathOfHost(hostPath, error);
    return watch ? openForReading(*watch, error) : FileDescriptor();
}

FileDescriptor WatchFileOpener::openAnyHostFileForReading(const std::string& hostPath, ErrorPtr* error)
{
    // No error is passed because being outside the root only selects the other branch. There,
    // O_NOFOLLOW refuses a link as the last component, while links in the folders before it are
    // followed.
    if (WatchPath::watchPath(hostPath))
        return openHostForReading(hostPath, error);
    FileDescriptor fd(::open(hostPath.c_str(), kReadFlags | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        setError(error, fileError(errno, "Cannot open", hostPath));
        return fd;
    }
    return keepRegularFile(std::move(fd), hostPath, error);
}

FileDescriptor WatchFileOpener::openForReadingAt(int dirFd, const std::string& name, ErrorPtr* error,
                                                 std::string_view shownPath)
{
    std::string_view shown = shownPath.empty() ? std::string_view(name) : shownPath;
    // O_NOFOLLOW covers only the last component, so a name such as "a/b" could pass through a link
    // at a, and ".." would leave the folder.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        setError(error, fileError(EINVAL, "Not a plain file name", shown));
        return {};
    }
    FileDescriptor fd(::openat(dirFd, name.c_str(), kReadFlags | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        setError(error, fileError(errno, errno == ELOOP ? "A symbolic link is" : "Cannot open", shown));
        return fd;
    }
    return keepRegularFile(std::move(fd), shown, error);
}

void WatchFileOpener::setUseComponentWalk(bool walk)
{
    // Turning this off brings openat2 back only if the kernel has not already answered ENOSYS.
    g_forceWalk.store(walk);
}

}
