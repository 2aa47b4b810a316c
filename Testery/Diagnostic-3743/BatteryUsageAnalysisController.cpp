/*
 * Gathers battery usage logs from the Joulary service into one tar file for the result. start
 * makes a locked working folder; the service is asked to write its current log there, and that
 * copy is awaited and compressed; then the service is asked for its archived logs, whose folder is
 * walked and added file by file. Failures that end the run set their status where they occur, so
 * callers only pass on an empty result. Waits and loops watch for a cancel, and teardown removes
 * the working folder and then gives up its lock.
 */
#include <Testery/Diagnostic-3743/BatteryUsageAnalysisController.h>

#include <Core/Clock.h>
#include <Core/RunLoop.h>
#include <Core/TempFiles.h>
#include <Core/Uuid.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Services/Joulary.h>
#include <Testery/Common/DASharedTestStatusHelper.h>
#include <Services/GzipFileCompressor.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <Vexbase/VBMutableArchive.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

core::Log checkLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The length is compared first, because the subtraction would wrap around for a text shorter
    // than the suffix.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Folders below the archives folder deeper than this are not entered (each level holds a descriptor).
constexpr int kMaxWalkDepth = 64;

}

// The working paths are emptied so that teardown has nothing to remove until this run has made its
// own folder.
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

// Every request to the service goes through here, so the log shows its input and its answer, with
// null for no answer.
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
    // Its place under the root as text, links not resolved: every open of it goes through WatchFileOpener, which
    // refuses a link on the way instead of following it out of the working folder.
    auto root = core::WatchPath::root();
    auto normal = core::WatchPath::normalize(watchPath);
    if (!root || !normal)
        return std::nullopt;
    // The root itself is returned without a trailing slash.
    return *normal == "/" ? *root : *root + *normal;
}

// The slash belongs to the compared prefix, so for a working folder "/tmp/w" the path "/tmp/w2/a"
// is not inside, and the length test leaves out the folder itself. Before a working folder exists,
// nothing is inside.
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
    // Folders of earlier runs that ended before their teardown; a folder whose run is still going holds its
    // lock and stays. Links are removed, never followed.
    const std::string earlierPrefix = std::string(kWorkingDirectoryName) + ".";
    if (auto names = core::WatchFileSystem::listDirectory(m_temporaryDirectory)) {
        for (const auto& name : *names) {
            if (name.rfind(earlierPrefix, 0) != 0)
                continue;
            const std::string earlier = m_temporaryDirectory + "/" + name;
            core::FileDescriptor lock = core::WatchFileOpener::openDirectory(earlier);
            // An entry that cannot be opened as a folder, such as a link or a plain file, has no
            // lock to respect and is removed too. The lock taken here lasts until the end of this
            // round, and so covers the removal.
            if (lock.valid() && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
                continue;   // a live run
            if (auto host = hostPathOf(earlier))
                core::WatchFileSystem::removeHostTree(*host);
        }
    }
    auto made = core::TempFiles::makeDirectory(m_temporaryDirectory, std::string(kWorkingDirectoryName) + ".XXXXXXXX");
    bool ok = false;
    if (made) {
        // The paths are set before the lock and the archives folder are tried, so teardown also
        // removes a folder whose setup stopped halfway.
        m_workingDirectory = *made;
        m_archivesDirectory = m_workingDirectory + "/archives/";
        // Held until teardown: while it is, no other run sweeps this folder away.
        m_workingLock = core::WatchFileOpener::openDirectory(m_workingDirectory);
        ok = m_workingLock.valid() && ::flock(m_workingLock.get(), LOCK_EX | LOCK_NB) == 0 &&
             core::WatchFileSystem::makeDirectories(m_archivesDirectory, 0700);
    }
    if (!ok) {
        result()->setStatusCode(-908);
        DiagnosticLogHandleForCategory(DiagnosticLogCategoryAssets).error("[ERROR] Failed to create temporary directories.");
    }
    return ok;
}

bool BatteryUsageAnalysisController::waitRetryInterval()
{
    // In short steps, so that a cancel ends the wait at once rather than after the whole interval.
    constexpr double kStep = 0.05;
    // The deadline is on the monotonic clock, so a change of the wall clock neither shortens nor
    // stretches the wait.
    auto clock = core::Clock::current();
    const double deadline = clock->monotonic() + kCurrentLogRetryInterval;
    while (!isCancelled()) {
        double remaining = deadline - clock->monotonic();
        if (remaining <= 0)
            break;
        // The last step is cut to what remains: an interval of 0.12 seconds would run as 0.05,
        // 0.05 and 0.02.
        core::RunLoop::current()->runFor(std::min(kStep, remaining));
    }
    // False means cancelled, and callers then stop without setting a status.
    return !isCancelled();
}

int BatteryUsageAnalysisController::compressFile(int inputFd, int outputFd)
{
    return services::GzipFileCompressor::compressFile(inputFd, outputFd, kCompressionLevel);
}

// Compresses the file at a host path into a neighbour with ".gz" added and returns that path.
// Opening is retried, except when a link or a refused file type is met. The status tells the
// failures apart: -909 for such a refusal, -907 when every attempt failed, -906 when the output
// cannot be opened and -904 when compression fails. A cancel during the wait returns nothing and
// sets no status.
std::optional<std::string> BatteryUsageAnalysisController::archiveLogFile(const std::string& path)
{
    const std::string out = path + ".gz";
    core::FileDescriptor in;
    for (int attempt = 1; attempt <= kCurrentLogNumberOfRetries; ++attempt) {
        checkLog().log("[Archive] Attempting to open file for reading.");
        // Beneath the watch root with no link followed, a regular file only, never blocking on a FIFO.
        core::ErrorPtr openError;
        in = core::WatchFileOpener::openHostForReading(path, &openError);
        // An open that failed without an error object is treated as EIO, so it is retried like
        // other passing failures.
        int code = in.valid() ? 0 : (openError ? static_cast<int>(openError->code()) : EIO);
        if (code == ELOOP || code == EPERM) {
            // A link on the way: what it leads to is not the copy asked for, now or later.
            checkLog().error("[ERROR] Cannot open read file [%@] for reading: (%d) %s", path, code, std::strerror(code));
            result()->setStatusCode(-909);
            return std::nullopt;
        }
        // The service may still be writing its copy: every attempt, the successful one too, is followed by
        // the wait.
        if (!waitRetryInterval())
            return std::nullopt;
        // The descriptor opened before the wait is the one compressed, so what the service wrote
        // to the file meanwhile is read as well.
        if (in.valid())
            break;
        checkLog().error("[ERROR] Cannot open read file [%@] for reading: (%d) %s", path, code, std::strerror(code));
    }
    if (!in.valid()) {
        result()->setStatusCode(-907);
        return std::nullopt;
    }
    // Readable by the owner only, and emptied first if it exists.
    core::FileDescriptor output = core::WatchFileOpener::openHost(out, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!output.valid()) {
        checkLog().error("[ERROR] Cannot open write stream for file: %@", out);
        result()->setStatusCode(-906);
        return std::nullopt;
    }
    if (compressFile(in.get(), output.get()) != 0) {
        checkLog().error("[Archive] Failed to archive file: %@", path);
        result()->setStatusCode(-904);
        return std::nullopt;
    }
    checkLog().log("[Archive] Archive created successfully for file: %@", path);
    return out;
}

// Asks the service for a copy of its current log under a fresh name in the working folder and
// returns the compressed file. The uncompressed copy is deleted whether or not the compression
// worked.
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
    // Two paths that both fail to normalize would compare equal here, but hostPathOf then gives
    // nothing and the answer is refused below.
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
    // Removed in its folder opened beneath the root: a link planted on the way cannot point this elsewhere.
    core::WatchFileSystem::removeHostFile(*host);
    return compressed;
}

// Asks the service to put its archived logs into the archives folder, then hands each one found to
// the handler. When the service does not confirm the folder, this only logs and returns without
// calling unreadable, so the caller goes on with the current log alone.
void BatteryUsageAnalysisController::enumerateArchivedJoularysWithBlock(
    const std::function<void(const std::string& hostPath)>& handler, const UnreadableHandler& unreadable)
{
    auto output = logQuery("Archives", core::Dictionary{{"folder", m_archivesDirectory}});
    const core::Value* folder = output ? output->find("folder") : nullptr;
    auto host = hostPathOf(m_archivesDirectory);
    // The answer must repeat the requested folder exactly, including the trailing slash it was
    // given.
    if (!folder || !folder->isString() || *folder->ifString() != m_archivesDirectory || !host) {
        checkLog().error("[ERROR] Failed to get archived logs.");
        return;
    }
    core::ErrorPtr error;
    core::FileDescriptor top = core::WatchFileOpener::openDirectory(m_archivesDirectory, &error);
    std::string base = *host;
    // The walk joins names with its own slash, so trailing ones are dropped here.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    if (!top.valid()) {
        if (unreadable)
            unreadable(base, error);
        return;
    }
    bool everyFolderRead = true;
    // Ownership of the descriptor passes to the walk, which closes it on each of its ways out. The
    // wrapper only notes that something was unreadable before passing the report on, so that the
    // closing log entry is right.
    walkArchives(top.release(), base, "", 0, handler, [&](const std::string& path, const core::ErrorPtr& why) {
        everyFolderRead = false;
        if (unreadable)
            unreadable(path, why);
    });
    if (everyFolderRead)
        checkLog().log("[Joulary] Gathering archived joularys completed successfully");
    else
        checkLog().error("[ERROR] Gathering archived joularys could not read every folder.");
}

void BatteryUsageAnalysisController::walkArchives(int dirFd, const std::string& hostDir, const std::string& relative,
                                                  int depth, const std::function<void(const std::string&)>& handler,
                                                  const UnreadableHandler& unreadable)
{
    // Takes over dirFd. Entries are looked at in name order, links skipped (never followed); a folder or
    // file that cannot be opened is reported and the walk goes on with the rest.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        if (unreadable)
            unreadable(hostDir, core::fileError(errno, "Cannot read the folder", hostDir));
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(std::move(name));
    }
    // The system lists entries in no fixed order; sorting gives the archive the same order for the
    // same files.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
        if (isCancelled())
            break;
        const std::string path = hostDir + "/" + name;
        const std::string below = relative.empty() ? name : relative + "/" + name;
        struct stat st {};
        // Looked up relative to the open folder and without following links, so a link is seen as
        // a link.
        if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISLNK(st.st_mode))
            continue;
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW is still needed after the test above, since the entry could have been
            // replaced by a link in between.
            int child = ::openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The top folder has depth 0, so folders 64 levels below it are still read and those
            // at level 65 are reported with ELOOP. A child opened but not entered must be closed
            // here, because nobody takes it over.
            if (child < 0 || depth >= kMaxWalkDepth) {
                int code = child < 0 ? errno : ELOOP;
                if (child >= 0)
                    ::close(child);
                if (unreadable)
                    unreadable(path, core::fileError(code, "Cannot read the folder", path));
                continue;
            }
            walkArchives(child, path, below, depth + 1, handler, unreadable);
        } else if (S_ISREG(st.st_mode) && endsWith(below, ".JYSQL.gz")) {
            handler(path);
        }
    }
    ::closedir(dir);
}

// With an archives folder "/r/archives", the file "/r/archives/a/x.gz" leaves "/a/x.gz" and goes
// to the prefix plus "/a". A file directly in the folder, or one outside it, goes to the prefix
// itself.
std::string BatteryUsageAnalysisController::entryFolder(const std::string& archivesHost, const std::string& file)
{
    // Entries keep their place below the archives folder, so that two months' files of one name both stay.
    std::string folder = kArchivePrefix;
    if (!archivesHost.empty() && file.compare(0, archivesHost.size(), archivesHost) == 0) {
        std::string relative = file.substr(archivesHost.size());
        size_t slash = relative.rfind('/');
        if (slash != std::string::npos && slash > 0) {
            std::string dir = relative.substr(0, slash);
            while (!dir.empty() && dir.front() == '/')
                dir.erase(0, 1);
            if (!dir.empty())
                folder += "/" + dir;
        }
    }
    return folder;
}

// Builds the tar from the current log and the archived ones and returns its path, or nothing on
// failure or cancel. The current log is required: without it the archived logs are not asked for.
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
        const std::string archivesHost = hostPathOf(m_archivesDirectory).value_or("");
        // A failed add does not stop the walk. The remaining files are still tried, but ok stays
        // false and no archive is written.
        auto failedAdd = [&](const core::ErrorPtr& addError) {
            ok = false;
            checkLog().error("[ERROR] Failed to find logs with error: %@", addError);
            result()->setStatusCode(DASharedTestStatusHelper::statusCodeForArchiveError(addError));
        };
        enumerateArchivedJoularysWithBlock(
            [&](const std::string& file) {
                if (isCancelled())
                    return;
                checkLog().log("[Joulary] Adding joulary archive file: %@", file);
                core::ErrorPtr addError;
                if (!archive->addURL(file, entryFolder(archivesHost, file), &addError))
                    failedAdd(addError);
            },
            [&](const std::string& path, const core::ErrorPtr& why) {
                // What cannot be read cannot be added: the same failure as a file the archive could not take.
                failedAdd(core::Error::create(VBMutableArchive::kErrorDomain, VBMutableArchive::kErrorFileUnreadable,
                                              "cannot read " + path + (why ? ": " + why->localizedDescription() : "")));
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
    // The compressed log is kept until the archive has been written or given up, and is then
    // removed in both cases.
    if (current)
        core::WatchFileSystem::removeHostFile(*current);
    return written;
}

// Runs the whole check and marks it finished on every path, including failure and cancel, so a
// waiting host is not left hanging. Files and status 0 are stored only for a complete archive.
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
    // The folder is removed while its lock is still held, so another run's sweep does not work on
    // it at the same time.
    if (auto host = hostPathOf(m_workingDirectory))
        core::WatchFileSystem::removeHostTree(*host);
    m_workingLock.reset();
}
