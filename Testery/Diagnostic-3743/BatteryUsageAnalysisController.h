// Testery/Diagnostic-3743/BatteryUsageAnalysisController.h
#pragma once
#include <Core/Value.h>
#include <Vexkit/VKDiagnosticController.h>
#include <functional>
#include <optional>
#include <string>

// Number of attempts to open the current power-usage history copy, and the wait after each attempt.
inline constexpr int kCurrentLogNumberOfRetries = 10;
inline constexpr double kCurrentLogRetryInterval = 5.0;

// Asks the power-usage history service for a copy of the current history and for its archived history
// files, compresses the current copy with gzip and packs it with the archived files into one archive (the
// result's only file, entries under "JYArchive").
//   0               the archive was written
//   -904            compressing the current copy failed
//   -906            the compressed file cannot be opened for writing
//   -907            the current copy cannot be opened for reading in 10 attempts
//   -908            the working directories cannot be made
//   -909            the service gave no path for the current copy, or one outside the working directory
//   -2009 .. -2000, -999  the archive writer failed
//
// The working directory is a private folder made fresh for each run in the watch's temporary folder
// ("com.tamber.Testery.Diagnostic-3743.XXXXXXXX"), removed in teardown without following links. Only
// regular files are read; the service's answers are checked against what was asked.
class BatteryUsageAnalysisController : public VKDiagnosticController {
public:
    static constexpr const char* kWorkingDirectoryName = "com.tamber.Testery.Diagnostic-3743";
    static constexpr const char* kArchiveTemplate = "com.tamber.behaviorscan.XXXXXXXX";
    static constexpr const char* kArchivePrefix = "JYArchive";
    static constexpr int kCompressionLevel = 3;

    void setupWithInputs(std::shared_ptr<VKDiagnosticInputs> inputs, std::shared_ptr<VKResponder> responder) override;
    void start() override;
    void teardown() override;

    // Watch paths; empty until the directories were made.
    const std::string& workingDirectory() const { return m_workingDirectory; }
    const std::string& archivesDirectory() const { return m_archivesDirectory; }

    bool createWorkingDirectories();
    // Host path of the result archive, or absent.
    std::optional<std::string> collectLogFile();
    // Host path of the compressed current copy, or absent.
    std::optional<std::string> writeCurrentJoulary();
    // Calls the handler with the host path of each archived history file.
    void enumerateArchivedJoularysWithBlock(const std::function<void(const std::string& hostPath)>& handler);
    // Host path of the gzip-compressed copy of a file, or absent after storing a failure status.
    std::optional<std::string> archiveLogFile(const std::string& hostPath);

protected:
    // The power-usage history service's query (service 32).
    virtual std::optional<core::Dictionary> queryJoulary(const std::string& name, const core::Dictionary& input);

private:
    std::optional<core::Dictionary> logQuery(const std::string& name, const core::Dictionary& input);
    bool isInsideWorkingDirectory(const std::string& watchPath) const;
    std::optional<std::string> hostPathOf(const std::string& watchPath) const;

    std::string m_temporaryDirectory;
    std::string m_workingDirectory;
    std::string m_archivesDirectory;
};
