/*
 * Answers which applications are installed from two maps: m_records, filled from the profile or by
 * setRecord(), and m_fileRecords, read from the watch file on the first lookup that m_records
 * cannot answer. Both sources are parsed by recordsFromValue(), which gives back either a whole
 * map or an error. One mutex guards the maps and the switch for the file.
 */
#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/ApplicationRegistry.h>

namespace services {

namespace {

hw::SharedInstance<ApplicationRegistry>& instance()
{
    static hw::SharedInstance<ApplicationRegistry> shared;
    return shared;
}

// 16u << 20 is 16,777,216 bytes, the limit passed to readFile for the watch file.
constexpr size_t kMaxRegistryFileBytes = 16u << 20;

}

std::shared_ptr<ApplicationRegistry> ApplicationRegistry::shared()
{
    return instance().get();
}

void ApplicationRegistry::setShared(std::shared_ptr<ApplicationRegistry> registry)
{
    instance().set(std::move(registry));
}

std::shared_ptr<ApplicationRegistry> ApplicationRegistry::create()
{
    return std::make_shared<ApplicationRegistry>();
}

// A failure in the nested lambdas is thrown as ProfileFailure and caught here, so records read
// before the bad one are dropped with the local map. The place is the prefix for error texts, such
// as "watch.json: applications".
std::optional<std::map<std::string, ApplicationRegistry::Record>>
ApplicationRegistry::recordsFromValue(const core::Value& value, const std::string& place, core::ErrorPtr* error)
{
    std::map<std::string, Record> records;
    try {
        hw::ProfileNode root(value, place);
        root.forEachMember([&](const std::string& identifier, const hw::ProfileNode& node) {
            if (identifier.empty())
                node.fail("expected a bundle identifier");
            // An unlisted key fails the whole load instead of being ignored, so a misspelled key
            // cannot go unnoticed.
            node.allowOnly({"installed", "name", "shortVersion", "bundleVersion"});
            Record record;
            record.bundleIdentifier = identifier;
            if (auto installed = node.optionalMember("installed"))
                record.installed = installed->boolean();
            if (auto name = node.optionalMember("name"))
                record.localizedName = name->string();
            if (auto shortVersion = node.optionalMember("shortVersion"))
                record.shortVersionString = shortVersion->string();
            if (auto bundleVersion = node.optionalMember("bundleVersion"))
                record.bundleVersion = bundleVersion->string();
            records[identifier] = std::move(record);
        });
    } catch (const hw::ProfileFailure& failure) {
        if (error)
            *error = core::Error::create(core::DeviceProfile::kErrorDomain, core::DeviceProfile::BadSection,
                                         failure.what());
        return std::nullopt;
    }
    return records;
}

std::shared_ptr<ApplicationRegistry> ApplicationRegistry::fromProfile(const core::DeviceProfile& profile,
                                                                      core::ErrorPtr* error)
{
    auto registry = create();
    core::ErrorPtr failure;
    if (auto section = profile.section("applications")) {
        auto records = recordsFromValue(*section, profile.fileName() + ": applications", &failure);
        if (records)
            registry->m_records = std::move(*records);
    }
    // The caller gets a usable registry even on failure: an empty one that carries the error and
    // still falls back to the watch file. On success *error is left untouched.
    if (failure) {
        registry = create();
        registry->m_loadError = failure;
        if (error)
            *error = failure;
    }
    return registry;
}

// The caller must hold m_mutex, since this const method fills the mutable m_fileRecords.
void ApplicationRegistry::loadWatchFileLocked() const
{
    if (m_fileRecords)
        return;
    // Put in place before any return, so a missing or bad file is not tried again and the caller
    // can dereference m_fileRecords.
    m_fileRecords.emplace();
    if (!core::WatchFileSystem::exists(kRegistryWatchPath))
        return;
    core::ErrorPtr error;
    auto text = core::WatchFileSystem::readFile(kRegistryWatchPath, &error, kMaxRegistryFileBytes);
    std::optional<std::map<std::string, Record>> records;
    if (text) {
        core::Value parsed = core::Json::parse(*text, &error);
        if (!error)
            records = recordsFromValue(parsed, kRegistryWatchPath, &error);
    }
    if (records) {
        m_fileRecords = std::move(*records);
        return;
    }
    // Failed reads and failed parses both end here, with the empty map kept.
    core::Log(core::Log::kDefaultCategory, "com.tamber.orrin.device")
        .writeText(core::LogLevel::Error,
                   "application registry: " + (error ? error->localizedDescription() : std::string("unreadable")));
}

std::optional<ApplicationRegistry::Record>
ApplicationRegistry::applicationRecordForBundleIdentifier(const std::string& bundleIdentifier) const
{
    std::lock_guard lock(m_mutex);
    // A match here hides the file's record completely: with "installed" false in the profile and
    // true in the file, the app is not installed.
    if (auto it = m_records.find(bundleIdentifier); it != m_records.end())
        return it->second;
    if (!m_readsWatchFile)
        return std::nullopt;
    loadWatchFileLocked();
    if (auto it = m_fileRecords->find(bundleIdentifier); it != m_fileRecords->end())
        return it->second;
    return std::nullopt;
}

bool ApplicationRegistry::isInstalled(const std::string& bundleIdentifier) const
{
    // The lookup takes the lock itself, so locking here as well would deadlock.
    auto record = applicationRecordForBundleIdentifier(bundleIdentifier);
    return record && record->installed;
}

void ApplicationRegistry::setRecord(Record record)
{
    std::lock_guard lock(m_mutex);
    std::string key = record.bundleIdentifier;
    m_records[key] = std::move(record);
}

// Drops only the entry in m_records. If the watch file lists the same identifier, the next lookup
// finds that record while file reading is on.
void ApplicationRegistry::removeRecord(const std::string& bundleIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_records.erase(bundleIdentifier);
}

// Records already read from the file are kept while this is off, so turning it on again does not
// reread the file.
void ApplicationRegistry::setReadsWatchFile(bool reads)
{
    std::lock_guard lock(m_mutex);
    m_readsWatchFile = reads;
}

}
