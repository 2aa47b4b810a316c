// platform/Services/Joulary.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace services {

// The registered service number of the power-usage history queries.
inline constexpr int64_t kJoularyServiceNumber = 32;

// The power-usage history service. Each query has a name, an input and an output dictionary:
//  - "SafeLogFile" {"path": p}: writes a copy of the current history to the watch path p, answers {"path": p};
//    without a current history (or when the copy cannot be written) it answers {} (no path);
//  - "Archives" {"folder": f}: places the archived history files in f and answers {"folder": f};
//  - every other name answers the dictionary the profile gives for it (battery capacity, temperature ...).
// An unknown name, another service number or a missing answer gives nothing. Safe from any thread; queries
// run at the same time. Loaded from the profile's "joulary" section; tests replace it with `setShared`.
class Joulary {
public:
    struct ArchiveFile {
        std::string relativePath;   // below the requested folder, e.g. "2026-12/history.JYSQL.gz"
        std::string contents;
    };

    static std::shared_ptr<Joulary> shared();
    static void setShared(std::shared_ptr<Joulary> joulary);   // test seam; empty = load again
    static std::shared_ptr<Joulary> create();
    static std::shared_ptr<Joulary> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    std::optional<core::Dictionary> query(int64_t service, const std::string& name,
                                          const std::optional<core::Dictionary>& input);

    void setAnswer(const std::string& name, std::optional<core::Dictionary> answer);   // absent: no answer
    void setCurrentLog(std::optional<std::string> contents);
    void setArchives(std::optional<std::vector<ArchiveFile>> archives);   // absent: "Archives" unanswered
    void setArchivesAnswerWrongFolder(bool wrong);   // answers a folder other than the one asked for
    // Each query waits this long (seconds of the installed clock) before it answers.
    void setDelay(double seconds);
    // Called inside every query before it answers, with the query's name (tests hold queries here).
    void setQueryHook(std::function<void(const std::string&)> hook);

    int queriesInFlight() const;
    int mostQueriesInFlight() const;   // the highest number of queries that ran at the same time
    int queryCount(const std::string& name) const;

    core::ErrorPtr loadError() const { return m_loadError; }

private:
    std::optional<core::Dictionary> answer(const std::string& name, const std::optional<core::Dictionary>& input);
    std::optional<core::Dictionary> safeLogFile(const core::Dictionary& input);
    std::optional<core::Dictionary> archives(const core::Dictionary& input);

    mutable std::mutex m_mutex;
    std::map<std::string, core::Dictionary> m_answers;
    std::optional<std::string> m_currentLog;
    std::optional<std::vector<ArchiveFile>> m_archives;
    bool m_wrongFolder = false;
    double m_delay = 0;
    std::function<void(const std::string&)> m_hook;
    int m_inFlight = 0;
    int m_mostInFlight = 0;
    std::map<std::string, int> m_counts;
    core::ErrorPtr m_loadError;
};

// The service's query call.
std::optional<core::Dictionary> JYQueryRegistered(int64_t service, const std::string& query,
                                                  const std::optional<core::Dictionary>& input);

}
