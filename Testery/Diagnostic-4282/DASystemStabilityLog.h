// Testery/Diagnostic-4282/DASystemStabilityLog.h
#pragma once
#include <Core/Date.h>
#include <Testery/Diagnostic-4282/DAApplicationVersion.h>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One crash report of the system's submittable list, as far as the system stability check reads it.
//
// The file's name ends in "orc" (not "orc.synced"). Line 1 is a JSON object with "report_type" (number or
// text) and "bundleID". Only reports of a parseable type are read; only type "109" is read past line 1, as
// "key: value" lines ("Date/Time", "Exception Codes", "Version") up to the first line beginning "Thread".
// The file comes from the watch: anything malformed makes the report unreadable, never more.
class DASystemStabilityLog {
public:
    static const std::set<std::string>& parseableLogTypes();

    // The report, or an empty pointer when the file is not a readable report.
    static std::shared_ptr<DASystemStabilityLog> initWithLogPath(const std::string& path);

    const std::string& path() const { return m_path; }
    const std::optional<std::string>& bundleID() const { return m_bundleID; }
    const std::optional<std::string>& reportType() const { return m_reportType; }
    const std::optional<core::Date>& crashTime() const { return m_crashTime; }
    const std::vector<std::string>& exceptionCodes() const { return m_exceptionCodes; }
    bool satisfiesMinimumVersionCriteria() const { return m_satisfiesVersion; }

    // Whether the report was written by the version of its app installed now (a report without app: YES).
    bool meetsRelevanceCriteriaForVersion(const std::string& version) const;

    static std::string stringWithoutWhiteSpace(std::string_view text);
    static std::optional<std::string> shortenedVersionString(const std::optional<std::string>& text);
    static DAApplicationVersion versionStringByRemovingSurplusInformation(std::string_view text);

    explicit DASystemStabilityLog(std::string path) : m_path(std::move(path)) {}

private:
    // One line of the report; false ends the reading.
    bool readLine(std::string_view line, size_t number, bool& readable);
    bool readHeader(std::string_view line, bool& readable);

    std::string m_path;
    std::optional<std::string> m_bundleID;
    std::optional<std::string> m_reportType;
    std::optional<core::Date> m_crashTime;
    std::vector<std::string> m_exceptionCodes;
    bool m_satisfiesVersion = false;
};
