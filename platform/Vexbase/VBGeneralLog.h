// platform/Vexbase/VBGeneralLog.h
#pragma once
#include <Core/Date.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The general logs of one folder: "general.log" and its rotated predecessors. The restore and update dates come
// from the header record of the newest file (VBGeneralLogFormat.h).
class VBGeneralLog {
public:
    // The logs of a host folder, or an empty pointer when it holds none.
    static std::shared_ptr<VBGeneralLog> inDirectory(const std::string& hostDirectory);

    VBGeneralLog(std::string newestFile, std::optional<core::Date> restoreDate, std::optional<core::Date> updateDate);

    const std::string& path() const { return m_path; }
    std::optional<core::Date> restoreDate() const { return m_restoreDate; }
    std::optional<core::Date> updateDate() const { return m_updateDate; }

private:
    std::string m_path;
    std::optional<core::Date> m_restoreDate;
    std::optional<core::Date> m_updateDate;
};
