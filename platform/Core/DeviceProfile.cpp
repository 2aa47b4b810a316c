/*
 * Loads a device description from JSON, checks its top level and keeps one instance for the
 * process. Loading runs as a chain, from file to text to dictionary, and each stage either passes
 * its result on or returns an empty pointer with an error that names the file. The shared instance
 * is created on first use under a mutex, and a failed load is stored as an empty profile that
 * carries its error. Profiles are handed out as pointers to const, so readers need no lock after
 * they have obtained one.
 */
#include <Core/DeviceProfile.h>
#include <Core/Json.h>
#include <Core/Log.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

namespace core {

namespace {

// Profiles are small; anything larger is not a profile.
constexpr size_t kMaxProfileBytes = 8u << 20;

// A static inside the function is built on first use, so this also works when called during the
// start-up of other static objects.
std::mutex& sharedMutex()
{
    static std::mutex m;
    return m;
}

std::shared_ptr<const DeviceProfile>& sharedSlot()
{
    static std::shared_ptr<const DeviceProfile> profile;
    return profile;
}

// "/etc/watch.json" gives "watch.json". A path ending in a slash would leave nothing, so the whole
// path is kept and messages still have a name.
std::string baseName(const std::string& path)
{
    auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? path : name;
}

ErrorPtr makeError(int64_t code, std::string text)
{
    return Error::create(DeviceProfile::kErrorDomain, code, std::move(text));
}

}

DeviceProfile::DeviceProfile(Dictionary root, std::string fileName, ErrorPtr loadError)
    : m_root(std::move(root)), m_fileName(std::move(fileName)), m_loadError(std::move(loadError))
{
}

const std::vector<std::string>& DeviceProfile::knownSections()
{
    // Metadata ("name", "description") and one section per substitute. Sections of facilities that read them
    // later are listed too, so that a profile can carry them already.
    static const std::vector<std::string> names = {
        "name", "description", "device", "registry", "hid", "multitouch", "answers", "display", "buttons",
        "wifi", "nearField", "telephony", "joulary", "lobbor", "system", "bundles", "files",
        "sensors", "bluetooth", "accessories", "audio", "applications", "fileSystem", "logs", "preferences",
        "companion", "passcode",
        "pairing", "migration",
    };
    return names;
}

std::shared_ptr<const DeviceProfile> DeviceProfile::empty()
{
    return std::make_shared<DeviceProfile>(Dictionary{}, std::string("(no profile)"));
}

// Stops at the first bad entry, so one error is reported at a time. An empty dictionary passes.
// What is inside a section is not checked here.
std::shared_ptr<const DeviceProfile> DeviceProfile::fromDictionary(const Dictionary& root, std::string fileName,
                                                                   ErrorPtr* error)
{
    const auto& known = knownSections();
    for (const auto& [key, value] : root) {
        if (std::find(known.begin(), known.end(), key) == known.end()) {
            if (error)
                *error = makeError(BadSection, fileName + ": " + key + ": unknown section");
            return {};
        }
        bool metadata = key == "name" || key == "description";
        // The two metadata keys must hold strings, all other known keys dictionaries.
        if (metadata ? !value.isString() : !value.isDictionary()) {
            if (error)
                *error = makeError(BadSection, fileName + ": " + key + ": expected " +
                                                   (metadata ? "a string" : "an object") + ", found " +
                                                   kindName(value.kind()));
            return {};
        }
    }
    return std::make_shared<DeviceProfile>(root, std::move(fileName));
}

std::shared_ptr<const DeviceProfile> DeviceProfile::fromJson(std::string_view text, std::string fileName,
                                                             ErrorPtr* error)
{
    ErrorPtr parseError;
    // The size limit is set here as well as in load, because text can be passed in directly. The
    // depth limit bounds nesting.
    DecodeLimits limits;
    limits.maxBytes = kMaxProfileBytes;
    limits.maxDepth = 32;
    Value root = Json::parse(text, &parseError, limits);
    // Failure is judged by the error and not by the returned value; a value of the wrong kind gets
    // its own message below.
    if (parseError) {
        if (error)
            *error = makeError(Malformed, fileName + ": " + parseError->localizedDescription());
        return {};
    }
    const Dictionary* dictionary = root.ifDictionary();
    if (!dictionary) {
        if (error)
            *error = makeError(Malformed, fileName + ": expected an object at the top, found " +
                                              kindName(root.kind()));
        return {};
    }
    return fromDictionary(*dictionary, std::move(fileName), error);
}

std::shared_ptr<const DeviceProfile> DeviceProfile::load(const std::string& path, ErrorPtr* error)
{
    std::string name = baseName(path);
    std::ifstream in(path, std::ios_base::binary);
    if (!in) {
        // Saved first, because building the message may allocate and change errno.
        int saved = errno;
        if (error)
            *error = makeError(Unreadable, name + ": cannot open " + path + ": " + std::strerror(saved));
        return {};
    }
    std::string text;
    char buffer[64 * 1024];
    // The last, shorter block makes read fail but still counts. A file of 70000 bytes gives 65536,
    // then 4464, and ends when a read yields nothing.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Checked after each block, so an endless source is given up at most one buffer past the
        // limit. Exactly 8388608 bytes still pass.
        if (text.size() > kMaxProfileBytes) {
            if (error)
                *error = makeError(Unreadable, name + ": larger than " + std::to_string(kMaxProfileBytes) + " bytes");
            return {};
        }
    }
    // Reaching the end sets only the eof and fail bits; bad means a real read error, which would
    // otherwise pass for a short file.
    if (in.bad()) {
        if (error)
            *error = makeError(Unreadable, name + ": cannot read " + path);
        return {};
    }
    return fromJson(text, name, error);
}

std::shared_ptr<const DeviceProfile> DeviceProfile::shared()
{
    // Held during the load too, so threads arriving together read the file once and get the same
    // profile.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    if (!slot) {
        const char* path = std::getenv("ORRIN_DEVICE");
        if (!path || !*path) {
            slot = empty();
        } else {
            ErrorPtr error;
            slot = load(path, &error);
            // Every failing path of load fills in the error, so it can be dereferenced here.
            // Storing the fallback keeps later calls from trying and logging again.
            if (!slot) {
                // The watch still starts, empty, and says once why.
                Log(Log::kDefaultCategory, "com.tamber.orrin.device")
                    .writeText(LogLevel::Error, "device profile: " + error->localizedDescription());
                slot = std::make_shared<DeviceProfile>(Dictionary{}, baseName(path), error);
            }
        }
    }
    return slot;
}

// A null pointer makes the next shared() look at the environment again, whereas the result of
// empty() is installed as a profile. Callers that hold the previous one keep it alive.
void DeviceProfile::setShared(std::shared_ptr<const DeviceProfile> profile)
{
    std::lock_guard lock(sharedMutex());
    sharedSlot() = std::move(profile);
}

// Returns a copy, which stays valid without the profile. An entry that is not a dictionary, such
// as "name", counts as absent.
std::optional<Dictionary> DeviceProfile::section(std::string_view name) const
{
    const Value* value = m_root.find(name);
    if (!value)
        return std::nullopt;
    if (const Dictionary* d = value->ifDictionary())
        return *d;
    return std::nullopt;
}

// For the file "watch.json" and the place "wifi" the text starts with "watch.json: wifi: "; with
// an empty place that part and its colon are left out.
ErrorPtr DeviceProfile::errorAt(std::string_view place, std::string_view message, int64_t code) const
{
    std::string text = m_fileName;
    text += ": ";
    if (!place.empty()) {
        text += place;
        text += ": ";
    }
    text += message;
    return makeError(code, std::move(text));
}

}
