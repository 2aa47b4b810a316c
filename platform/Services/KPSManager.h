// platform/Services/KPSManager.h
#pragma once
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The preference-sync manager: asks the companion to take over (synchronize) or keep a backup of preference
// keys of a domain. The companion link is simulated: each request is recorded, in order, for the simulated
// watch's report and for tests.
class KPSManager {
public:
    enum class Kind { Synchronize, Backup };
    struct Request {
        Kind kind;
        std::string domain;
        std::set<std::string> keys;
    };

    static std::shared_ptr<KPSManager> create();   // "new"

    void synchronizeUserDefaultsDomain(const std::string& domain, const std::set<std::string>& keys);
    void backupUserDefaultsDomain(const std::string& domain, const std::set<std::string>& keys);

    static std::vector<Request> recordedRequests();
    static void resetRecordForTesting();

private:
    static void record(Request request);
};
