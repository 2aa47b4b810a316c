/*
 * Reads, writes, lists and removes files named by watch paths, answering failure with false or an
 * empty optional and, if asked, an error. Operations that open or change something get a folder or
 * file descriptor from WatchFileOpener and go on relative to it, so a path changed later can't
 * redirect them. The queries for existence, type, dates and size map the path with
 * WatchPath::hostPath and stat the result instead. writeHostFileAtomically and removeHostFile turn
 * a host path into a watch path where they can, while removeHostTree works on the host path
 * directly.
 */
#include <Core/WatchFileSystem.h>

#include <Core/WatchFileOpener.h>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {

// Folders nested deeper than this are not removed (each level holds an open descriptor).
constexpr int kMaxRemoveDepth = 256;

void setError(ErrorPtr* error, ErrorPtr e)
{
    if (error)
        *error = std::move(e);
}

// write may accept fewer bytes than offered, so the view shrinks by what was taken: 10 bytes with
// 4 accepted leave 6 for the next round. After false, errno is still that of the failed write, and
// writeAtomicallyAt relies on it.
bool writeAll(int fd, std::string_view contents)
{
    while (!contents.empty()) {
        ssize_t n = ::write(fd, contents.data(), contents.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        contents.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool makeHostDirectories(const std::string& path, mode_t mode, ErrorPtr* error)
{
    std::string partial;
    for (const auto& part : WatchPath::components(path)) {
        partial += '/';
        partial += part;
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST) {
            setError(error, fileError(errno, "Cannot make the folder", partial));
            return false;
        }
    }
    // mkdir answers EEXIST for a plain file as well, so the loop alone doesn't prove that the last
    // component is a folder. stat follows links, so a link to a folder is accepted here.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        setError(error, fileError(ENOTDIR, "Not a folder", path));
        return false;
    }
    return true;
}

// Writes `name` in the open folder `dirFd` through a private temporary file renamed over it, all relative to
// that folder, so nothing is written or replaced through a link.
bool writeAtomicallyAt(int dirFd, const std::string& name, std::string_view contents, mode_t mode,
                       std::string_view shownPath, ErrorPtr* error)
{
    // Made in the target's own folder because rename can't cross file systems. For a.txt the
    // template is .a.txt.XXXXXXXX, followed by .tmp.
    auto temp = TempFiles::makeFileAt(dirFd, "." + name + ".XXXXXXXX", ".tmp", shownPath, error);
    if (!temp)
        return false;
    int fd = temp->fd.get();
    // The mode is set and the data flushed while the file still has its temporary name, so the
    // rename can't put a target in place with the wrong mode or unflushed contents. The chain
    // stops at the first failure and leaves its errno.
    bool ok = writeAll(fd, contents) && ::fchmod(fd, mode) == 0 && ::fdatasync(fd) == 0;
    // Kept before the descriptor is closed, since closing may change errno.
    int code = errno;
    temp->fd.reset();
    if (ok && ::renameat(dirFd, temp->name.c_str(), dirFd, name.c_str()) == 0)
        return true;
    if (ok)
        code = errno;
    ::unlinkat(dirFd, temp->name.c_str(), 0);
    setError(error, fileError(code, "Cannot write", shownPath));
    return false;
}

// The parent folder of a normalized watch path other than "/", opened beneath the root with no link followed,
// and the path's last name. A missing parent gives no folder with `missing` set (and no error).
struct Parent {
    FileDescriptor folder;
    std::string name;
    bool missing = false;
};

// /tmp/a.txt gives the folder /tmp and the name a.txt. /tmp gives the folder / and the name tmp;
// with the slash at index 0 the text before it is empty, hence the special case. Callers must have
// turned "/" away already, as it has no last name.
Parent openParent(const std::string& normal, ErrorPtr* error)
{
    Parent parent;
    size_t slash = normal.rfind('/');
    parent.name = normal.substr(slash + 1);
    ErrorPtr openError;
    parent.folder = WatchFileOpener::openDirectory(slash == 0 ? "/" : normal.substr(0, slash), &openError);
    if (!parent.folder.valid()) {
        // ENOENT is kept apart because the removers count a missing parent as work already done,
        // while a link on the way or a folder that can't be opened must reach the caller as an
        // error.
        parent.missing = openError && openError->code() == ENOENT;
        if (!parent.missing)
            setError(error, openError);
    }
    return parent;
}

// Empties the folder open as `dirFd` (which this takes over), never following links.
bool removeContents(int dirFd, const std::string& path, int depth, ErrorPtr* error)
{
    // On success the stream owns dirFd and closedir closes it; until then the same descriptor
    // serves the *at calls below.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        setError(error, fileError(errno, "Cannot read the folder", path));
        return false;
    }
    bool ok = true;
    // Names are gathered before anything is removed, because what readdir returns for a folder
    // being changed is unspecified.
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    for (const auto& name : names) {
        struct stat st;
        // Asks about the entry itself, so a link to a folder is unlinked below rather than
        // entered. An entry that can't be examined is passed over; if it is still there, removing
        // the enclosing folder fails.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        std::string child = path + "/" + name;
        if (S_ISDIR(st.st_mode)) {
            // Callers start at depth 1, so the files of a folder at depth 256 are still removed
            // but a folder found in it is refused. Its siblings are still tried, and the answer
            // becomes false.
            if (depth >= kMaxRemoveDepth) {
                setError(error, fileError(ELOOP, "Folders nested too deep in", child));
                ok = false;
                continue;
            }
            int childFd = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The recursive call closes childFd whether it succeeds or fails and sets its own
            // error, so a message is added here just for a failed openat.
            if (childFd < 0 || !removeContents(childFd, child, depth + 1, error)) {
                if (childFd < 0)
                    setError(error, fileError(errno, "Cannot open the folder", child));
                ok = false;
                continue;
            }
            if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
                setError(error, fileError(errno, "Cannot remove the folder", child));
                ok = false;
            }
        } else if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
            setError(error, fileError(errno, "Cannot remove", child));
            ok = false;
        }
    }
    ::closedir(dir);
    return ok;
}

}

// lstat looks at the entry itself, so a dangling link that stays inside the root exists. A path
// the mapping refuses answers false, like a missing one.
bool WatchFileSystem::exists(std::string_view watchPath)
{
    auto host = WatchPath::hostPath(watchPath);
    struct stat st;
    return host && ::lstat(host->c_str(), &st) == 0;
}

bool WatchFileSystem::isDirectory(std::string_view watchPath)
{
    auto host = WatchPath::hostPath(watchPath);
    struct stat st;
    return host && ::stat(host->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WatchFileSystem::makeDirectories(std::string_view watchPath, mode_t mode, ErrorPtr* error)
{
    auto normal = WatchPath::normalize(watchPath);
    if (!normal) {
        setError(error, fileError(EPERM, "Not an absolute watch path inside the root", watchPath));
        return false;
    }
    // Each folder is made in its parent as the resolver opened it and then opened the same way: a link planted
    // on the way fails (ELOOP) instead of having folders made wherever it points.
    FileDescriptor parent = WatchFileOpener::openDirectory("/", error);
    if (!parent.valid())
        return false;
    std::string done;
    for (const auto& part : WatchPath::components(*normal)) {
        done += '/';
        done += part;
        // EEXIST is accepted for a folder made earlier, whose mode stays as it is. If the name
        // belongs to a file or a link, the openDirectory below refuses it.
        if (::mkdirat(parent.get(), part.c_str(), mode) != 0 && errno != EEXIST) {
            setError(error, fileError(errno, "Cannot make the folder", done));
            return false;
        }
        // For /a/b this opens /a and then /a/b, each resolved from the root. The result is the
        // parent for the next round and, after the last name, the proof that a folder is there.
        parent = WatchFileOpener::openDirectory(done, error);
        if (!parent.valid())
            return false;
    }
    return true;
}

std::optional<std::string> WatchFileSystem::readFile(std::string_view watchPath, ErrorPtr* error, size_t maxBytes)
{
    FileDescriptor fd = WatchFileOpener::openForReading(watchPath, error);
    if (!fd.valid())
        return std::nullopt;
    std::string out;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(error, fileError(errno, "Cannot read", watchPath));
            return std::nullopt;
        }
        if (n == 0)
            return out;
        // Checked before the append, so the result can't grow past maxBytes even if the file grows
        // while it is read. Exactly maxBytes passes; 6 bytes against a limit of 3 fail and nothing
        // is returned.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            setError(error, fileError(EFBIG, "File too large", watchPath));
            return std::nullopt;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
}

bool WatchFileSystem::writeHostFileAtomically(const std::string& hostPath, std::string_view contents, mode_t mode,
                                              ErrorPtr* error)
{
    // A path inside the root takes the watch path route, so links on the way are refused for it
    // too.
    if (auto watch = WatchPath::watchPath(hostPath))
        return writeFileAtomically(*watch, contents, mode, error);
    // A tool's own file outside the watch root.
    size_t slash = hostPath.rfind('/');
    if (slash == std::string::npos || slash + 1 == hostPath.size()) {
        setError(error, fileError(EINVAL, "Not a file path", hostPath));
        return false;
    }
    std::string folder = slash == 0 ? "/" : hostPath.substr(0, slash);
    if (!makeHostDirectories(folder, 0755, error))
        return false;
    FileDescriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.valid()) {
        setError(error, fileError(errno, "Cannot open the folder", folder));
        return false;
    }
    return writeAtomicallyAt(dir.get(), hostPath.substr(slash + 1), contents, mode, hostPath, error);
}

bool WatchFileSystem::writeFileAtomically(std::string_view watchPath, std::string_view contents, mode_t mode,
                                          ErrorPtr* error)
{
    auto normal = WatchPath::normalize(watchPath);
    if (!normal || *normal == "/") {
        setError(error, fileError(EINVAL, "Not a file path", watchPath));
        return false;
    }
    size_t slash = normal->rfind('/');
    std::string folder = slash == 0 ? "/" : normal->substr(0, slash);
    if (!makeDirectories(folder, 0755, error))
        return false;
    // Opened once more by the resolver after the folders are made; the write then needs just this
    // descriptor and the bare file name.
    FileDescriptor dir = WatchFileOpener::openDirectory(folder, error);
    return dir.valid() && writeAtomicallyAt(dir.get(), normal->substr(slash + 1), contents, mode, watchPath, error);
}

bool WatchFileSystem::removeHostTree(const std::string& hostPath, ErrorPtr* error)
{
    struct stat st;
    // lstat sends a link to the unlink at the end instead of into its target. The path is neither
    // mapped nor checked against the watch root, so this also serves folders outside it.
    if (::lstat(hostPath.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return true;
        setError(error, fileError(errno, "Cannot remove", hostPath));
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        int fd = ::open(hostPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            setError(error, fileError(errno, "Cannot open the folder", hostPath));
            return false;
        }
        if (!removeContents(fd, hostPath, 1, error))
            return false;
        if (::rmdir(hostPath.c_str()) != 0) {
            setError(error, fileError(errno, "Cannot remove the folder", hostPath));
            return false;
        }
        return true;
    }
    if (::unlink(hostPath.c_str()) != 0 && errno != ENOENT) {
        setError(error, fileError(errno, "Cannot remove", hostPath));
        return false;
    }
    return true;
}

bool WatchFileSystem::removeTree(std::string_view watchPath, ErrorPtr* error)
{
    auto normal = WatchPath::normalize(watchPath);
    // Tested on the normalized text, so a path that reduces to the root, such as /tmp/.., is
    // refused as well.
    if (normal && *normal == "/") {
        setError(error, fileError(EPERM, "Refusing to remove the watch root", watchPath));
        return false;
    }
    if (!normal) {
        setError(error, fileError(EINVAL, "Not an absolute watch path inside the root", watchPath));
        return false;
    }
    // Everything relative to the parent as the resolver opened it: a link planted on the way is refused, and
    // one in the tree is removed, never followed.
    Parent opened = openParent(*normal, error);
    // True when the parent doesn't exist and nothing is left to remove; false when openParent has
    // already set the error.
    if (!opened.folder.valid())
        return opened.missing;
    const FileDescriptor& parent = opened.folder;
    const std::string& name = opened.name;
    struct stat st;
    if (::fstatat(parent.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return true;
        setError(error, fileError(errno, "Cannot remove", watchPath));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (::unlinkat(parent.get(), name.c_str(), 0) != 0 && errno != ENOENT) {
            setError(error, fileError(errno, "Cannot remove", watchPath));
            return false;
        }
        return true;
    }
    int fd = ::openat(parent.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        setError(error, fileError(errno, "Cannot open the folder", watchPath));
        return false;
    }
    if (!removeContents(fd, std::string(watchPath), 1, error))
        return false;
    if (::unlinkat(parent.get(), name.c_str(), AT_REMOVEDIR) != 0) {
        setError(error, fileError(errno, "Cannot remove the folder", watchPath));
        return false;
    }
    return true;
}

bool WatchFileSystem::removeFile(std::string_view watchPath, ErrorPtr* error)
{
    auto normal = WatchPath::normalize(watchPath);
    if (!normal || *normal == "/") {
        setError(error, fileError(EINVAL, "Not a file of the watch", watchPath));
        return false;
    }
    Parent opened = openParent(*normal, error);
    if (!opened.folder.valid())
        return opened.missing;
    // Without AT_REMOVEDIR unlinkat fails on a folder, so a folder given here is an error and
    // stays.
    if (::unlinkat(opened.folder.get(), opened.name.c_str(), 0) != 0 && errno != ENOENT) {
        setError(error, fileError(errno, "Cannot remove", watchPath));
        return false;
    }
    return true;
}

bool WatchFileSystem::removeHostFile(const std::string& hostPath, ErrorPtr* error)
{
    auto watch = WatchPath::watchPath(hostPath);
    if (!watch) {
        setError(error, fileError(EPERM, "Not inside the watch root", hostPath));
        return false;
    }
    return removeFile(*watch, error);
}

std::optional<std::vector<std::string>> WatchFileSystem::listDirectory(std::string_view watchPath, ErrorPtr* error)
{
    // Opened beneath the root with no link followed on the way.
    FileDescriptor folder = WatchFileOpener::openDirectory(watchPath, error);
    if (!folder.valid())
        return std::nullopt;
    // If this fails, `folder` still owns the descriptor and closes it on return. After success it
    // must let go, or closedir and FileDescriptor would both close the same number.
    DIR* dir = ::fdopendir(folder.get());
    if (!dir) {
        setError(error, fileError(errno, "Cannot read the folder", watchPath));
        return std::nullopt;
    }
    folder.release();   // the folder's stream owns it now
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name(entry->d_name);
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<WatchFileSystem::Dates> WatchFileSystem::fileDates(std::string_view watchPath, ErrorPtr* error)
{
    auto host = WatchPath::hostPath(watchPath, error);
    if (!host)
        return std::nullopt;
    struct statx sx;
    if (::statx(AT_FDCWD, host->c_str(), 0, STATX_BTIME | STATX_MTIME | STATX_CTIME, &sx) != 0) {
        setError(error, fileError(errno, "Cannot read the dates of", watchPath));
        return std::nullopt;
    }
    // 1700000123 s and 500000000 ns become 1700000123.5. A double of that size steps by about 0.24
    // microseconds, so finer digits are lost.
    auto seconds = [](const struct statx_timestamp& t) {
        return Date::fromTimeIntervalSince1970(static_cast<double>(t.tv_sec) + t.tv_nsec / 1e9);
    };
    Dates dates;
    dates.modified = seconds(sx.stx_mtime);
    // statx can succeed without supplying a birth time; stx_mask tells whether stx_btime was
    // filled in, so it is tested before use.
    dates.created = (sx.stx_mask & STATX_BTIME) ? seconds(sx.stx_btime) : seconds(sx.stx_ctime);
    return dates;
}

std::optional<uint64_t> WatchFileSystem::fileSize(std::string_view watchPath, ErrorPtr* error)
{
    auto host = WatchPath::hostPath(watchPath, error);
    if (!host)
        return std::nullopt;
    struct stat st;
    if (::stat(host->c_str(), &st) != 0) {
        setError(error, fileError(errno, "Cannot read the size of", watchPath));
        return std::nullopt;
    }
    return static_cast<uint64_t>(st.st_size);
}

}
