/*
 * Keeps one process-wide list of preference-sync requests, shared by every manager object. Both
 * public request methods go through record, which logs the request and then appends it under a
 * mutex, and the static readers take the same mutex. Nothing is sent anywhere.
 */
#include <Core/Log.h>
#include <Services/KPSManager.h>

namespace {
std::mutex& recordMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<KPSManager::Request>& recordStorage()
{
    static std::vector<KPSManager::Request> requests;
    return requests;
}
const core::Log& syncLog()
{
    static const core::Log log(0, "com.tamber.prefsync");
    return log;
}
}

std::shared_ptr<KPSManager> KPSManager::create()
{
    return std::make_shared<KPSManager>();
}

void KPSManager::record(Request request)
{
    std::string keys;
    // A set iterates in sorted order, so keys b and a are logged as "a, b".
    for (const auto& key : request.keys)
        keys += (keys.empty() ? "" : ", ") + key;
    syncLog().info("%s %s: %s", request.kind == Kind::Synchronize ? "synchronize" : "backup", request.domain, keys);
    // Logging comes first because the request is moved into the list below.
    std::lock_guard lock(recordMutex());
    recordStorage().push_back(std::move(request));
}

void KPSManager::synchronizeUserDefaultsDomain(const std::string& domain, const std::set<std::string>& keys)
{
    record({Kind::Synchronize, domain, keys});
}

void KPSManager::backupUserDefaultsDomain(const std::string& domain, const std::set<std::string>& keys)
{
    record({Kind::Backup, domain, keys});
}

std::vector<KPSManager::Request> KPSManager::recordedRequests()
{
    std::lock_guard lock(recordMutex());
    return recordStorage();
}

void KPSManager::resetRecordForTesting()
{
    std::lock_guard lock(recordMutex());
    recordStorage().clear();
}
