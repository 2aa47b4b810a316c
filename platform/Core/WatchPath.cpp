/*
 * Turns watch paths into host paths under one root folder and back again, refusing what would end
 * up outside it. A forward lookup normalizes the text, obtains the canonical root, then walks the
 * parent folders link by link before the last name is attached. The reverse lookup compares text
 * only and strips the root prefix. Both rely on a process-wide root record behind a mutex, filled
 * on the first successful root lookup and emptied when the root is set anew. Failures come back as
 * an absent result, and the forward and root lookups also describe them through an optional error
 * pointer.
 */
#include <Core/WatchPath.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

ErrorPtr fileError(int code, std::string_view what, std::string_view path)
{
    // An empty path leaves out the quoted part, so the text reads "what: reason" instead of
    // showing empty quotes.
    std::string text(what);
    if (!path.empty()) {
        text += " \"";
        text += path;
        text += "\"";
    }
    text += ": ";
    text += std::strerror(code);
    return Error::create(WatchPath::kErrorDomain, code, std::move(text));
}

namespace {

// Symbolic links followed in one mapping before it is refused as a loop.
constexpr int kMaxLinks = 40;

// The mutex guards all three strings. The last two form a cache: they are filled together once a
// root has passed every check, and an empty canonical means nothing is cached.
struct RootState {
    std::mutex mutex;
    std::optional<std::string> override;
    std::string configured;   // the folder as configured, absolute
    std::string canonical;    // the same with every link resolved
};

RootState& rootState()
{
    static RootState state;
    return state;
}

// Callers may pass a null pointer when they only care whether the result is absent; the error is
// then dropped.
void setError(ErrorPtr* error, ErrorPtr e)
{
    if (error)
        *error = std::move(e);
}

// No parts give an empty string, not "/". Callers rely on this when they write root + join(parts)
// + "/" + name, which then has a single slash at the top level.
std::string join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const auto& p : parts) {
        out += '/';
        out += p;
    }
    return out;
}

// Splits on "/" keeping ".." (dropping empty and "." parts).
std::vector<std::string> rawComponents(std::string_view path)
{
    std::vector<std::string> out;
    size_t i = 0;
    // The bound includes path.size() so that an empty tail is handled like any other empty part:
    // "/a//./b/" gives "a" and "b".
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string_view::npos)
            slash = path.size();
        std::string_view part = path.substr(i, slash - i);
        if (!part.empty() && part != ".")
            out.emplace_back(part);
        i = slash + 1;
    }
    return out;
}

bool makeHostDirectories(const std::string& path, mode_t mode)
{
    std::string partial;
    for (const auto& part : rawComponents(path)) {
        partial += '/';
        partial += part;
        // An existing entry is accepted here even if it is not a folder; the stat after the loop
        // decides whether the full path really is one.
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Reads the override without locking, so the caller must hold the state mutex. The override wins
// over the environment variable, which wins over the per-user temp folder; isDefault is true only
// for the last, which gets stricter checks.
std::optional<std::string> configuredRoot(bool& isDefault)
{
    auto& state = rootState();
    isDefault = false;
    if (state.override)
        return *state.override;
    if (const char* env = std::getenv("ORRIN_ROOT"); env && *env)
        return std::string(env);
    isDefault = true;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp == '/' ? tmp : "/tmp";
    return base + "/orrin-root-" + std::to_string(::getuid());
}

}

std::optional<std::string> WatchPath::normalize(std::string_view path)
{
    // An embedded NUL is refused because the system calls take C strings and would see only the
    // part before it.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::vector<std::string> parts;
    for (auto& part : rawComponents(path)) {
        // Purely textual: "/a/../b" becomes "/b" without looking at whether "a" is a link, and
        // "/.." is refused because nothing is left to remove.
        if (part == "..") {
            if (parts.empty())
                return std::nullopt;
            parts.pop_back();
        } else {
            parts.push_back(std::move(part));
        }
    }
    if (parts.empty())
        return std::string("/");
    return join(parts);
}

std::vector<std::string> WatchPath::components(std::string_view normalizedPath)
{
    return rawComponents(normalizedPath);
}

void WatchPath::setRoot(std::optional<std::string> hostFolder)
{
    auto& state = rootState();
    std::lock_guard lock(state.mutex);
    // Dropping the cache along with the change makes the next lookup create and resolve the folder
    // again, even if the same one is set.
    state.override = std::move(hostFolder);
    state.configured.clear();
    state.canonical.clear();
}

std::optional<std::string> WatchPath::root(ErrorPtr* error)
{
    auto& state = rootState();
    // Held to the end, so concurrent first calls cannot create and resolve the folder at the same
    // time.
    std::lock_guard lock(state.mutex);
    bool isDefault = false;
    auto configured = configuredRoot(isDefault);
    std::string absolute = *configured;
    if (absolute.front() != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd)) {
            setError(error, fileError(errno, "Cannot resolve the watch root", absolute));
            return std::nullopt;
        }
        absolute = std::string(cwd) + "/" + absolute;
    }
    // The configuration is read anew on every call, so a changed environment variable, or a
    // changed working directory under a relative root, misses the cache and is resolved afresh.
    if (!state.canonical.empty() && state.configured == absolute)
        return state.canonical;
    if (!makeHostDirectories(absolute, isDefault ? 0700 : 0755)) {
        setError(error, fileError(errno ? errno : ENOTDIR, "Cannot make the watch root", absolute));
        return std::nullopt;
    }
    if (isDefault) {
        // The default lives in a shared temp folder: use it only when it is ours and private.
        struct stat st;
        // lstat rather than stat, so a link planted at this name is not taken for the folder. The
        // mask 022 covers write permission for group and others: mode 0755 passes, 0775 is
        // refused.
        if (::lstat(absolute.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
            (st.st_mode & 022)) {
            setError(error, fileError(EPERM, "The default watch root is not a private folder of this user", absolute));
            return std::nullopt;
        }
    }
    char resolved[PATH_MAX];
    // Needs an existing path, so it comes after the folder is made. Later prefix tests on absolute
    // links compare against this resolved form.
    if (!::realpath(absolute.c_str(), resolved)) {
        setError(error, fileError(errno, "Cannot resolve the watch root", absolute));
        return std::nullopt;
    }
    state.configured = absolute;
    state.canonical = resolved;
    return state.canonical;
}

namespace {

// Resolves `parts` under `root`, following existing links one component at a time. Components past the first
// missing one are taken lexically. Absent (and *error set) when the path leaves the root.
std::optional<std::vector<std::string>> resolveUnder(const std::string& root, std::vector<std::string> parts,
                                                     std::string_view original, ErrorPtr* error)
{
    std::vector<std::string> resolved;
    // Names still to be walked. Link targets are put at its front, so they are walked before the
    // rest of the original path.
    std::deque<std::string> pending(std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    bool missing = false;
    int links = 0;
    while (!pending.empty()) {
        std::string part = std::move(pending.front());
        pending.pop_front();
        if (part == "..") {
            // Parent steps here come from link targets, since callers pass normalized parts. They
            // undo a component already resolved, and one with nothing left to undo would climb
            // above the root.
            if (resolved.empty()) {
                setError(error, fileError(EPERM, "Path leaves the watch root", original));
                return std::nullopt;
            }
            resolved.pop_back();
            continue;
        }
        if (missing) {
            resolved.push_back(std::move(part));
            continue;
        }
        std::string candidate = root + join(resolved) + "/" + part;
        struct stat st;
        if (::lstat(candidate.c_str(), &st) != 0) {
            missing = true;
            resolved.push_back(std::move(part));
            continue;
        }
        if (!S_ISLNK(st.st_mode)) {
            resolved.push_back(std::move(part));
            continue;
        }
        // Forty links are followed and the next one is refused, which also ends a link that points
        // to itself.
        if (++links > kMaxLinks) {
            setError(error, fileError(ELOOP, "Too many symbolic links in", original));
            return std::nullopt;
        }
        char target[PATH_MAX];
        ssize_t n = ::readlink(candidate.c_str(), target, sizeof target - 1);
        if (n < 0) {
            setError(error, fileError(errno, "Cannot read the link", candidate));
            return std::nullopt;
        }
        // readlink does not terminate the text, so its length must come from the return value.
        std::string_view link(target, static_cast<size_t>(n));
        std::vector<std::string> next = rawComponents(link);
        if (link.front() == '/') {
            // An absolute link names a host path: it must lie inside the root.
            auto lexical = WatchPath::normalize(link);
            // The slash after the root matters: with root "/r", "/r/x" is inside but "/r2/x" is
            // not, although it begins with the same letters.
            if (!lexical || (*lexical != root && lexical->compare(0, root.size() + 1, root + "/") != 0)) {
                setError(error, fileError(EPERM, "A symbolic link leads outside the watch root in", original));
                return std::nullopt;
            }
            next = rawComponents(std::string_view(*lexical).substr(root.size()));
            resolved.clear();
        }
        // The link's own name was never added to the resolved parts, so a relative target starts
        // from the link's folder. With "a" resolved, "c" pending and a link to "../b", the queue
        // becomes "..", "b", "c" and the result is "b", "c".
        pending.insert(pending.begin(), std::make_move_iterator(next.begin()), std::make_move_iterator(next.end()));
    }
    return resolved;
}

}

std::optional<std::string> WatchPath::hostPath(std::string_view watchPath, ErrorPtr* error)
{
    auto normal = normalize(watchPath);
    if (!normal) {
        setError(error, fileError(EINVAL, "Not an absolute watch path inside the root", watchPath));
        return std::nullopt;
    }
    auto base = root(error);
    if (!base)
        return std::nullopt;
    std::vector<std::string> parts = components(*normal);
    if (parts.empty())
        return *base;
    // The last name is kept apart because only its parent folders are replaced by their resolved
    // form; the entry itself need not exist.
    std::string last = parts.back();
    parts.pop_back();
    auto parent = resolveUnder(*base, parts, watchPath, error);
    if (!parent)
        return std::nullopt;
    std::string candidate = *base + join(*parent) + "/" + last;
    struct stat st;
    if (::lstat(candidate.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // The link itself is what the caller names (it may remove it), but following it must stay inside.
        auto whole = *parent;
        whole.push_back(last);
        // Run only for its verdict: the resolved target is thrown away and the link's own path is
        // returned. A link to a missing place inside the root passes, as missing names are taken
        // as text.
        if (!resolveUnder(*base, std::move(whole), watchPath, error))
            return std::nullopt;
    }
    return candidate;
}

std::optional<std::string> WatchPath::watchPath(std::string_view hostPath)
{
    // Must come before the configured folder is copied, since this call fills it. It also takes
    // the mutex itself, so it cannot run inside the locked block below.
    auto base = root();
    auto lexical = normalize(hostPath);
    if (!base || !lexical)
        return std::nullopt;
    std::string configured;
    {
        auto& state = rootState();
        std::lock_guard lock(state.mutex);
        configured = state.configured;
    }
    // A host path may be spelled through the resolved root or through the folder as configured, so
    // both are tried.
    for (const std::string& r : {*base, configured}) {
        if (r.empty())
            continue;
        if (*lexical == r)
            return std::string("/");
        // The character after the prefix must be a slash: with root "/r", "/r/tmp" gives "/tmp",
        // while "/r2/tmp" does not match.
        if (lexical->size() > r.size() && lexical->compare(0, r.size(), r) == 0 && (*lexical)[r.size()] == '/')
            return lexical->substr(r.size());
    }
    return std::nullopt;
}

}
