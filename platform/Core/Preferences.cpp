/*
 * Keeps a domain's settings as two layers: the dictionary last read from or written to the file,
 * and a map of waiting changes in which an empty optional means removal. Lookups try the waiting
 * changes first and load the file on first need. Synchronizing a change takes a lock file, reads
 * the file again, lays the waiting changes over it and replaces it; the changes are dropped only
 * after that write succeeds. A registry hands out one shared object for a file, while each object
 * guards its layers with its own mutex.
 */
#include <Core/Preferences.h>

#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace core {

namespace {

constexpr size_t kMaxDomainLength = 200;
constexpr size_t kMaxFileBytes = 16u << 20;
// Error domain for bad domain names and for file contents that are not a JSON dictionary;
// synchronizeLocked uses it to tell damage from other read failures.
constexpr const char* kUnreadableDomain = "core.preferences";

void setError(ErrorPtr* error, ErrorPtr e)
{
    if (error)
        *error = std::move(e);
}

struct Registry {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<Preferences>> byFile;   // keyed by host file, so each root has its own
};

Registry& registry()
{
    // Never freed, so a call made while statics are destroyed at exit still finds it.
    static Registry* r = new Registry;
    return *r;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Holds an exclusive lock of a lock file (opened beneath the watch root, no link followed) while it lives.
class FileLock {
public:
    // The flock belongs to the open file, and each FileLock opens its own, so it also excludes
    // other Preferences objects in this process.
    explicit FileLock(const std::string& watchPath)
    {
        ErrorPtr error;
        m_fd = WatchFileOpener::open(watchPath, O_RDWR | O_CREAT, 0644, &error);
        if (!m_fd.valid()) {
            m_code = error ? static_cast<int>(error->code()) : EIO;
            return;
        }
        while (::flock(m_fd.get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_code = errno;
                return;
            }
        }
        m_locked = true;
    }
    ~FileLock()
    {
        if (m_locked)
            ::flock(m_fd.get(), LOCK_UN);
    }
    bool locked() const { return m_locked; }
    int code() const { return m_code; }

private:
    FileDescriptor m_fd;
    bool m_locked = false;
    int m_code = 0;
};

}

bool Preferences::isValidDomain(std::string_view domain)
{
    if (domain.empty() || domain.size() > kMaxDomainLength || domain.front() == '.')
        return false;
    if (domain.find("..") != std::string_view::npos)
        return false;
    for (char c : domain) {
        // A slash or NUL fails here, so the domain stays a single file name inside the folder. The
        // cast avoids undefined behaviour of isalnum on negative char values.
        bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::shared_ptr<Preferences> Preferences::forDomain(std::string_view domain, ErrorPtr* error)
{
    if (!isValidDomain(domain)) {
        setError(error, Error::create(kUnreadableDomain, EINVAL, "Not a valid preference domain: " + std::string(domain)));
        return nullptr;
    }
    std::string watchFile = std::string(kDirectory) + "/" + std::string(domain) + ".json";
    auto host = WatchPath::hostPath(watchFile, error);
    if (!host)
        return nullptr;
    auto& r = registry();
    // Held through lookup and creation, so two threads asking together get the same object.
    std::lock_guard lock(r.mutex);
    auto& slot = r.byFile[*host];
    if (auto existing = slot.lock())
        return existing;
    auto made = std::make_shared<Preferences>(std::string(domain), watchFile);
    slot = made;
    return made;
}

Preferences::Preferences(std::string domain, std::string watchFile)
    : m_domain(std::move(domain)), m_watchFile(std::move(watchFile))
{
}

Preferences::~Preferences()
{
    std::lock_guard lock(m_mutex);
    if (!m_pending.empty())
        synchronizeLocked(nullptr);
}

std::optional<Dictionary> Preferences::readFile(ErrorPtr* error) const
{
    ErrorPtr readError;
    auto text = WatchFileSystem::readFile(m_watchFile, &readError, kMaxFileBytes);
    if (!text) {
        // A file not written yet reads as an empty domain, not as a failure.
        if (readError && readError->code() == ENOENT)
            return Dictionary();
        setError(error, readError);
        return std::nullopt;
    }
    if (text->empty())
        return Dictionary();
    ErrorPtr parseError;
    Value parsed = Json::parse(*text, &parseError);
    if (parseError) {
        setError(error, Error::create(kUnreadableDomain, EINVAL,
                                      "Unreadable preferences file " + m_watchFile + ": " + parseError->description()));
        return std::nullopt;
    }
    if (auto* dict = parsed.ifDictionary())
        return *dict;
    setError(error, Error::create(kUnreadableDomain, EINVAL, "Preferences file " + m_watchFile + " is not a dictionary"));
    return std::nullopt;
}

void Preferences::loadIfNeeded() const
{
    if (m_loaded)
        return;
    // Set even if the read then fails, so a bad file is logged once and not on each lookup; the
    // stored layer then stays empty until a synchronize succeeds.
    m_loaded = true;
    ErrorPtr error;
    if (auto stored = readFile(&error))
        m_stored = *stored;
    else
        Log::defaultLog().error("Cannot read preferences of %@: %@", m_domain, error);
}

std::optional<Value> Preferences::find(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    // A waiting removal returns an empty optional here, which hides the value still in m_stored.
    if (auto it = m_pending.find(key); it != m_pending.end())
        return it->second;
    loadIfNeeded();
    return m_stored.get(key);
}

Value Preferences::value(std::string_view key, bool* exists) const
{
    auto found = find(key);
    if (exists)
        *exists = found.has_value();
    return found.value_or(Value());
}

bool Preferences::boolValue(std::string_view key, bool* valid) const
{
    auto found = find(key);
    bool ok = false, result = false;
    if (found) {
        if (found->isNumber()) {
            ok = true;
            result = found->boolValue();
        } else if (auto* s = found->ifString()) {
            // Text in neither list, such as on or 2, stays invalid and reads as false.
            for (const char* yes : {"true", "yes", "1"})
                if (equalsIgnoringCase(*s, yes))
                    ok = result = true;
            for (const char* no : {"false", "no", "0"})
                if (equalsIgnoringCase(*s, no))
                    ok = true;
        }
    }
    if (valid)
        *valid = ok;
    return result;
}

int64_t Preferences::integerValue(std::string_view key, bool* valid) const
{
    auto found = find(key);
    bool ok = false;
    int64_t result = 0;
    if (found) {
        if (found->isNumber()) {
            ok = true;
            result = found->integerValue();
        } else if (auto* s = found->ifString()) {
            const char* begin = s->data();
            const char* end = begin + s->size();
            // from_chars takes no plus sign, so +12 is parsed from the 1.
            if (begin != end && *begin == '+')
                ++begin;
            auto [ptr, ec] = std::from_chars(begin, end, result);
            // The whole text must be used up: 12abc parses as 12 but stops before the end, so it
            // is invalid and reads as 0. Numbers beyond int64_t fail through ec.
            ok = ec == std::errc() && ptr == end && begin != end;
            if (!ok)
                result = 0;
        }
    }
    if (valid)
        *valid = ok;
    return result;
}

Dictionary Preferences::dictionary() const
{
    std::lock_guard lock(m_mutex);
    loadIfNeeded();
    MutableDictionary merged(m_stored);
    // Same overlay as in synchronizeLocked, but onto the copy in memory, with nothing written.
    for (const auto& [key, value] : m_pending) {
        if (value)
            merged.set(key, *value);
        else
            merged.remove(key);
    }
    return merged.build();
}

void Preferences::setValue(std::string key, Value value)
{
    std::lock_guard lock(m_mutex);
    m_pending[std::move(key)] = std::move(value);
}

void Preferences::removeValue(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    // Recorded instead of erased, since the key must also be removed from the file at the next
    // synchronize.
    m_pending[std::string(key)] = std::nullopt;
}

bool Preferences::synchronize(ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    return synchronizeLocked(error);
}

// The caller holds m_mutex throughout, so no setValue can slip in between the merge and the
// clearing of the waiting changes.
bool Preferences::synchronizeLocked(ErrorPtr* error)
{
    ErrorPtr failure;
    // Captures failure by reference, so set it before calling. Logs even when error is null, as
    // from the destructor.
    auto fail = [&]() {
        Log::defaultLog().error("Cannot synchronize preferences of %@: %@", m_domain, failure);
        setError(error, failure);
        return false;
    };
    // Nothing to write: this only refreshes the copy, without the lock file, and a damaged file is
    // reported and left in place.
    if (m_pending.empty()) {
        auto stored = readFile(&failure);
        if (!stored)
            return fail();
        m_stored = *stored;
        m_loaded = true;
        return true;
    }
    // Every file of the domain is opened, renamed and written beneath the root with no link followed: a link
    // planted as the folder or on its way fails the write instead of sending it elsewhere.
    if (!WatchFileSystem::makeDirectories(kDirectory, 0755, &failure))
        return fail();
    // A separate lock file, because the preferences file itself is replaced on each write and a
    // lock on it would stay with the old one. Held until this function returns, across read, merge
    // and write.
    FileLock fileLock(m_watchFile + ".lock");
    if (!fileLock.locked()) {
        failure = fileError(fileLock.code(), "Cannot lock the preferences of", m_domain);
        return fail();
    }
    // Merge into what is on disk now, so changes other processes made since our last read survive.
    auto current = readFile(&failure);
    // Other read failures, such as missing permission, do not count as damage and end in fail
    // below.
    if (!current && failure && failure->domain() == kUnreadableDomain) {
        // A damaged file would block every later write: keep it aside for inspection and start afresh.
        std::string name = m_watchFile.substr(m_watchFile.rfind('/') + 1);
        std::string aside = name + ".corrupt";
        Log::defaultLog().error("Preferences of %@ are damaged (%@); kept as %s", m_domain, failure, aside);
        // Renaming relative to the opened folder keeps both names in that very folder, even if its
        // path changes meanwhile.
        FileDescriptor folder = WatchFileOpener::openDirectory(kDirectory, &failure);
        if (!folder.valid())
            return fail();
        if (::renameat(folder.get(), name.c_str(), folder.get(), aside.c_str()) != 0) {
            failure = fileError(errno, "Cannot move aside the damaged preferences", m_watchFile);
            return fail();
        }
        failure = nullptr;
        current = Dictionary();
    }
    if (!current)
        return fail();
    MutableDictionary merged(*current);
    // For example, file {a: 1, b: 2} with b waiting for removal and c set to 3 becomes {a: 1, c:
    // 3}; a key changed on both sides takes the waiting value.
    for (const auto& [key, value] : m_pending) {
        if (value)
            merged.set(key, *value);
        else
            merged.remove(key);
    }
    Dictionary result = merged.build();
    std::string text = Json::write(Value(result), Json::WriteOptions{true, false});
    text += '\n';
    if (!WatchFileSystem::writeFileAtomically(m_watchFile, text, 0644, &failure))
        return fail();
    m_stored = result;
    m_loaded = true;
    m_pending.clear();
    return true;
}

}
