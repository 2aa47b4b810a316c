#include <Testery/Diagnostic-3743/BatteryUsageAnalysisController.h>

#include <Core/RunLoop.h>
#include <Core/TempFiles.h>
#include <Core/Uuid.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Services/Joulary.h>
#include <Testery/Common/DASharedTestStatusHelper.h>
#include <Services/GzipFileCompressor.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBMutableArchive.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

core::Log checkLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Opens a file for reading only when it is a regular file, never through a link and never blocking on a
// pipe. -1 with errno set otherwise.
int openRegularFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}

void BatteryUsageAnalysisController::setupWithInputs(std::shared_ptr<VKDiagnosticInputs>, std::shared_ptr<VKResponder>)
{
    m_temporaryDirectory = core::WatchPath::temporaryDirectory();
    m_workingDirectory.clear();
    m_archivesDirectory.clear();
}

std::optional<core::Dictionary> BatteryUsageAnalysisController::queryJoulary(const std::string& name,
                                                                             const core::Dictionary& input)
{
    return services::JYQueryRegistered(services::kJoularyServiceNumber, name, input);
}

std::optional<core::Dictionary> BatteryUsageAnalysisController::logQuery(const std::string& name,
                                                                         const core::Dictionary& input)
{
    auto output = queryJoulary(name, input);
    checkLog().log("[Joulary] JYQueryRegistered[%@], input = %@, output = %@", name, core::Value(input),
                   output ? core::Value(*output) : core::Value::null());
    return output;
}

std::optional<std::string> BatteryUsageAnalysisController::hostPathOf(const std::string& watchPath) const
{
    return core::WatchPath::hostPath(watchPath);
}

bool BatteryUsageAnalysisController::isInsideWorkingDirectory(const std::string& watchPath) const
{
    auto normal = core::WatchPath::normalize(watchPath);
    return normal && !m_workingDirectory.empty() && normal->size() > m_workingDirectory.size() + 1 &&
           normal->compare(0, m_workingDirectory.size() + 1, m_workingDirectory + "/") == 0;
}

bool BatteryUsageAnalysisController::createWorkingDirectories()
{
    if (m_temporaryDirectory.empty())
        m_temporaryDirectory = core::WatchPath::temporaryDirectory();
    // Folders of earlier runs that ended before their teardown. Links are removed, never followed.
    const std::string earlierPrefix = std::string(kWorkingDirectoryName) + ".";
    if (auto names = core::WatchFileSystem::listDirectory(m_temporaryDirectory)) {
        for (const auto& name : *names) {
            if (name.rfind(earlierPrefix, 0) != 0)
                continue;
            if (auto host = hostPathOf(m_temporaryDirectory + "/" + name))
                core::WatchFileSystem::removeHostTree(*host);
        }
    }
    auto made = core::TempFiles::makeDirectory(m_temporaryDirectory, std::string(kWorkingDirectoryName) + ".XXXXXXXX");
    bool ok = false;
    if (made) {
        m_workingDirectory = *made;
        m_archivesDirectory = m_workingDirectory + "/archives/";
        ok = core::WatchFileSystem::makeDirectories(m_archivesDirectory, 0700);
    }
    if (!ok) {
        result()->setStatusCode(-908);
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryAssets).error("[ERROR] Failed to create temporary directories.");
    }
    return ok;
}

std::optional<std::string> BatteryUsageAnalysisController::archiveLogFile(const std::string& path)
{
    const std::string out = path + ".gz";
    int input = -1;
    for (int attempt = 1; attempt <= kCurrentLogNumberOfRetries; ++attempt) {
        checkLog().log("[Archive] Attempting to open file for reading.");
        input = openRegularFile(path);
        int openError = errno;
        // The service may still be writing its copy: every attempt, the successful one too, is followed by
        // the wait.
        core::RunLoop::current()->runFor(kCurrentLogRetryInterval);
        if (input >= 0)
            break;
        checkLog().error("[ERROR] Cannot open read file [%@] for reading: (%d) %s", path, openError,
                         std::strerror(openError));
    }
    if (input < 0) {
        result()->setStatusCode(-907);
        return std::nullopt;
    }
    core::FileDescriptor in(input);
    core::FileDescriptor output(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!output.valid()) {
        checkLog().error("[ERROR] Cannot open write stream for file: %@", out);
        result()->setStatusCode(-906);
        return std::nullopt;
    }
    if (services::GzipFileCompressor::compressFile(in.get(), output.get(), kCompressionLevel) != 0) {
        checkLog().error("[Archive] Failed to archive file: %@", path);
        result()->setStatusCode(-904);
        return std::nullopt;
    }
    checkLog().log("[Archive] Archive created successfully for file: %@", path);
    return out;
}

std::optional<std::string> BatteryUsageAnalysisController::writeCurrentJoulary()
{
    const std::string requested = m_workingDirectory + "/ID_" + core::Uuid::generate() + ".JYSQL";
    auto output = logQuery("SafeLogFile", core::Dictionary{{"path", requested}});
    const core::Value* answered = output ? output->find("path") : nullptr;
    if (!answered || !answered->isString()) {
        result()->setStatusCode(-909);
        checkLog().error("[ERROR] Failed to generate current joulary. JYQueryRegistered() returned a nil path.");
        return std::nullopt;
    }
    // Only the copy asked for, or one the service placed inside the working folder, is read and removed.
    const std::string& path = *answered->ifString();
    std::optional<std::string> host;
    if (core::WatchPath::normalize(path) == core::WatchPath::normalize(requested) || isInsideWorkingDirectory(path))
        host = hostPathOf(path);
    if (!host) {
        result()->setStatusCode(-909);
        checkLog().error("[ERROR] Failed to generate current joulary. JYQueryRegistered() returned a path outside "
                         "the working directory: %@",
                         path);
        return std::nullopt;
    }
    auto compressed = archiveLogFile(*host);
    core::WatchFileSystem::removeHostTree(*host);
    return compressed;
}

void BatteryUsageAnalysisController::enumerateArchivedJoularysWithBlock(
    const std::function<void(const std::string& hostPath)>& handler)
{
    auto output = logQuery("Archives", core::Dictionary{{"folder", m_archivesDirectory}});
    const core::Value* folder = output ? output->find("folder") : nullptr;
    auto host = hostPathOf(m_archivesDirectory);
    if (!folder || !folder->isString() || *folder->ifString() != m_archivesDirectory || !host) {
        checkLog().error("[ERROR] Failed to get archived logs.");
        return;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    // The walk does not enter linked folders; entries that are links are not regular files here.
    for (fs::recursive_directory_iterator it(*host, error), end; !error && it != end; it.increment(error)) {
        std::error_code statusError;
        if (!it->is_regular_file(statusError) || it->is_symlink(statusError))
            continue;
        std::string relative = it->path().lexically_relative(*host).string();
        if (endsWith(relative, ".JYSQL.gz"))
            handler(it->path().string());
    }
    checkLog().log("[Joulary] Gathering archived joularys completed successfully");
}

std::optional<std::string> BatteryUsageAnalysisController::collectLogFile()
{
    auto archive = VBMutableArchive::archive();
    archive->setFormat(VBMutableArchive::kFormatTar);
    bool ok = true;
    core::ErrorPtr error;
    auto current = writeCurrentJoulary();
    if (current && !isCancelled()) {
        if (!archive->addURL(*current, kArchivePrefix, &error)) {
            ok = false;
            checkLog().error("[ERROR] Failed to find current log with error: %@", error);
            result()->setStatusCode(DASharedTestStatusHelper::statusCodeForArchiveError(error));
        }
    } else {
        ok = false;
    }
    if (ok && !isCancelled()) {
        enumerateArchivedJoularysWithBlock([&](const std::string& file) {
            if (isCancelled())
                return;
            checkLog().log("[Joulary] Adding joulary archive file: %@", file);
            core::ErrorPtr addError;
            if (!archive->addURL(file, kArchivePrefix, &addError)) {
                ok = false;
                checkLog().error("[ERROR] Failed to find logs with error: %@", addError);
                result()->setStatusCode(DASharedTestStatusHelper::statusCodeForArchiveError(addError));
            }
        });
    }
    std::optional<std::string> written;
    if (ok && !isCancelled()) {
        error.reset();
        written = archive->archiveAsTempFileWithTemplate(kArchiveTemplate, &error);
        if (!written) {
            checkLog().error("[ERROR] Archive failed with error: %@", error);
            result()->setStatusCode(DASharedTestStatusHelper::statusCodeForArchiveError(error));
        }
    }
    if (current)
        core::WatchFileSystem::removeHostTree(*current);
    return written;
}

void BatteryUsageAnalysisController::start()
{
    if (!isCancelled() && createWorkingDirectories()) {
        auto archive = collectLogFile();
        if (archive && !isCancelled()) {
            result()->setFiles({*archive});
            result()->setStatusCode(0);
        } else if (archive) {
            core::WatchFileSystem::removeHostTree(*archive);   // nobody takes the archive of a cancelled run
        }
    }
    setFinished(true);
}

void BatteryUsageAnalysisController::teardown()
{
    if (m_workingDirectory.empty())
        return;
    if (auto host = hostPathOf(m_workingDirectory))
        core::WatchFileSystem::removeHostTree(*host);
}
