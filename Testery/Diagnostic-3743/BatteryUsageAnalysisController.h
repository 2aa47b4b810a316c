// Testery/Diagnostic-3743/BatteryUsageAnalysisController.h
#pragma once
#include <Core/Error.h>
#include <Core/TempFiles.h>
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
// ("com.tamber.Testery.Diagnostic-3743.XXXXXXXX"), locked while the run lives and removed in teardown without
// following links; a run sweeps earlier runs' folders only when no live run holds their lock. Every file is
// opened beneath the watch root with no link followed; only regular files are read; the service's answers are
// checked against what was asked (a link on the way to the copy is -909). Archived files keep their folder
// below the archives folder in their entry names. A folder below it that cannot be read fails the check like
// a file the archive cannot take (-2005), and the walk goes on.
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
    using UnreadableHandler = std::function<void(const std::string& hostPath, const core::ErrorPtr& why)>;
    // Calls the handler with the host path of each archived history file, in name order; `unreadable` with each
    // folder below the archives folder that could not be read (the walk goes on past it). Links are skipped.
    void enumerateArchivedJoularysWithBlock(const std::function<void(const std::string& hostPath)>& handler,
                                            const UnreadableHandler& unreadable = {});
    // Host path of the gzip-compressed copy of a file, or absent after storing a failure status.
    std::optional<std::string> archiveLogFile(const std::string& hostPath);

protected:
    // The power-usage history service's query (service 32).
    virtual std::optional<core::Dictionary> queryJoulary(const std::string& name, const core::Dictionary& input);
    // The platform's gzip compression at kCompressionLevel; 0 on success.
    virtual int compressFile(int inputFd, int outputFd);

private:
    // Waits kCurrentLogRetryInterval on the run loop; answers NO at once when the check is cancelled meanwhile.
    bool waitRetryInterval();
    void walkArchives(int dirFd, const std::string& hostDir, const std::string& relative, int depth,
                      const std::function<void(const std::string&)>& handler, const UnreadableHandler& unreadable);
    // "JYArchive" followed by the file's folder below the archives folder.
    static std::string entryFolder(const std::string& archivesHost, const std::string& file);
    std::optional<core::Dictionary> logQuery(const std::string& name, const core::Dictionary& input);
    bool isInsideWorkingDirectory(const std::string& watchPath) const;
    std::optional<std::string> hostPathOf(const std::string& watchPath) const;

    std::string m_temporaryDirectory;
    std::string m_workingDirectory;
    std::string m_archivesDirectory;
    core::FileDescriptor m_workingLock;   // the working folder, locked while this run lives
};
