// Testery/Diagnostic-4282/SystemStabilityController.h
#pragma once
#include <Testery/Diagnostic-4282/DASystemStabilityLog.h>
#include <Testery/Diagnostic-4282/SystemStabilityInputs.h>
#include <Vexkit/VKDiagnosticController.h>
#include <optional>
#include <string>
#include <vector>

// Packs the crash reports of the system's submittable list that fall in a date window, that no blacklist
// entry excludes and (for app crashes) that the installed version of the app wrote, into one gzip-compressed
// tar archive: the result's only file.
//   0               the archive was written
//   1               no report matched (the check passed)
//   -1              the crash-report list was unavailable
//   -2009 .. -2000  the archive writer failed with its code 1 .. 10; -999 with another or none
// A cancelled run stores no status, and removes an archive it had already written.
class SystemStabilityController : public VKDiagnosticController {
public:
    static constexpr const char* kArchiveTemplate = "com.tamber.systemstability.XXXXXXXX";
    static constexpr const char* kArchiveSuffix = ".tar.gz";

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    const std::shared_ptr<SystemStabilityInputs>& inputs() const { return m_inputs; }

    // The selected report paths in the list's order, or absent when the list is unavailable.
    std::optional<std::vector<std::string>> logsOfInterestWithBlacklist(const Blacklist& blacklist,
                                                                        const std::optional<core::Date>& minDate,
                                                                        const std::optional<core::Date>& maxDate);
    bool isBlacklisted(const DASystemStabilityLog& log, const Blacklist& blacklist) const;
    // The archive's path, or absent after storing a failure status.
    virtual std::optional<std::string> compressLogs(const std::vector<std::string>& logs, uint32_t maxNumberOfLogFiles);

    // The time a report is placed in the window by: its crash time, else (reports that carry none) the
    // file's modification time.
    static std::optional<core::Date> windowTime(const DASystemStabilityLog& log);

private:
    std::shared_ptr<SystemStabilityInputs> m_inputs;
};
