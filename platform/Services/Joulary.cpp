/*
 * Simulates a service that answers named queries. A profile or the setters supply the answers, a
 * delay and a hook; a query is counted, waits out the delay, runs the hook and then gets its
 * answer. Most names return a stored dictionary, while "SafeLogFile" and "Archives" write files
 * where the caller asks. One mutex guards settings and counters, but it is released during the
 * wait, the hook and the file writes, so queries can overlap.
 */
#include <Core/Clock.h>
#include <Core/Condition.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/Joulary.h>

namespace services {

namespace {

hw::SharedInstance<Joulary>& instance()
{
    static hw::SharedInstance<Joulary> shared;
    return shared;
}

// Contents may be given as bytes or as text; any node that is not bytes is read as a string.
std::string bytesOf(const hw::ProfileNode& node)
{
    if (node.isBytes()) {
        auto data = node.data();
        return std::string(data.view());
    }
    return node.string();
}

// A relative path below a folder: no leading "/", no empty, "." or ".." component.
bool isPlainRelativePath(const std::string& path)
{
    if (path.empty() || path.front() == '/' || path.back() == '/')
        return false;
    size_t start = 0;
    // Checks one component per round. "a/b" gives "a" from 0 and "b" from 2, then start becomes 4,
    // past the size of 3, and the loop ends. "a//b" fails on its empty middle part and "a/../b" on
    // "..".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// Adds a slash only where one is needed: "/tmp/a" and "/tmp/a/" both give "/tmp/a/x" for "x".
std::string joinPath(const std::string& folder, const std::string& relative)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + relative;
    return folder + "/" + relative;
}

}

std::shared_ptr<Joulary> Joulary::shared()
{
    return instance().get();
}

void Joulary::setShared(std::shared_ptr<Joulary> joulary)
{
    instance().set(std::move(joulary));
}

std::shared_ptr<Joulary> Joulary::create()
{
    return std::make_shared<Joulary>();
}

std::shared_ptr<Joulary> Joulary::fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error)
{
    auto joulary = create();
    core::ErrorPtr failure = hw::readProfileSection(profile, "joulary", [&](const hw::ProfileNode& section) {
        section.allowOnly({"delay", "queries", "currentLog", "archives", "archivesAnswerWrongFolder"});
        if (auto delay = section.optionalMember("delay")) {
            double d = delay->number();
            if (d < 0 || d > 3600)
                delay->fail("expected a delay from 0 to 3600 seconds");
            joulary->setDelay(d);
        }
        if (auto queries = section.optionalMember("queries")) {
            queries->forEachMember([&](const std::string& name, const hw::ProfileNode& node) {
                // answer() handles these two names before it looks at the stored answers, so an
                // entry for them would never be used. The profile is refused instead of being
                // quietly ignored.
                if (name == "SafeLogFile" || name == "Archives")
                    node.fail("answered from \"currentLog\" and \"archives\"");
                if (node.value().isNull())
                    return;   // a query without answer
                core::Value plain = node.plainValue();
                if (!plain.isDictionary())
                    node.fail(std::string("expected an object or null, found ") + core::kindName(plain.kind()));
                joulary->setAnswer(name, *plain.ifDictionary());
            });
        }
        if (auto log = section.optionalMember("currentLog"))
            if (!log->value().isNull())
                joulary->setCurrentLog(bytesOf(*log));
        // Missing and null differ here. A missing member sets an empty list, so the query makes
        // the folder and succeeds without files; null skips the setter and leaves what a new
        // object starts with.
        if (auto list = section.optionalMember("archives")) {
            if (!list->value().isNull()) {
                std::vector<ArchiveFile> files;
                list->forEachElement([&](const hw::ProfileNode& file) {
                    file.allowOnly({"path", "contents"});
                    std::string path = file.member("path").string();
                    // The path is later joined to the caller's folder, and something like "../x"
                    // would land outside it.
                    if (!isPlainRelativePath(path))
                        file.member("path").fail("expected a relative path without \".\" or \"..\"");
                    files.push_back({path, bytesOf(file.member("contents"))});
                });
                joulary->setArchives(std::move(files));
            }
        } else {
            joulary->setArchives(std::vector<ArchiveFile>{});
        }
        if (auto wrong = section.optionalMember("archivesAnswerWrongFolder"))
            joulary->setArchivesAnswerWrongFolder(wrong->boolean());
    });
    if (failure) {
        // Settings read before the failure are dropped with the old object, so a wrong section
        // never applies in part. The error stays on the new object even when the caller passed no
        // pointer for it.
        joulary = create();
        joulary->m_loadError = failure;
        if (error)
            *error = failure;
    }
    return joulary;
}

void Joulary::setAnswer(const std::string& name, std::optional<core::Dictionary> answer)
{
    std::lock_guard lock(m_mutex);
    // An empty optional removes the stored answer, after which the query has none.
    if (answer)
        m_answers[name] = std::move(*answer);
    else
        m_answers.erase(name);
}

void Joulary::setCurrentLog(std::optional<std::string> contents)
{
    std::lock_guard lock(m_mutex);
    m_currentLog = std::move(contents);
}

void Joulary::setArchives(std::optional<std::vector<ArchiveFile>> archives)
{
    std::lock_guard lock(m_mutex);
    m_archives = std::move(archives);
}

void Joulary::setArchivesAnswerWrongFolder(bool wrong)
{
    std::lock_guard lock(m_mutex);
    m_wrongFolder = wrong;
}

void Joulary::setDelay(double seconds)
{
    std::lock_guard lock(m_mutex);
    // Negative values and NaN both fail the comparison and become 0, meaning no wait.
    m_delay = seconds > 0 ? seconds : 0;
}

void Joulary::setQueryHook(std::function<void(const std::string&)> hook)
{
    std::lock_guard lock(m_mutex);
    m_hook = std::move(hook);
}

int Joulary::queriesInFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_inFlight;
}

int Joulary::mostQueriesInFlight() const
{
    std::lock_guard lock(m_mutex);
    return m_mostInFlight;
}

int Joulary::queryCount(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_counts.find(name);
    return it == m_counts.end() ? 0 : it->second;
}

std::optional<core::Dictionary> Joulary::query(int64_t service, const std::string& name,
                                               const std::optional<core::Dictionary>& input)
{
    // A query to another service returns before it is counted, delayed or passed to the hook.
    if (service != kJoularyServiceNumber)
        return std::nullopt;
    std::optional<double> answerAt;
    std::function<void(const std::string&)> hook;
    {
        // The delay counts from the moment the query is seen in flight: time advanced after that point
        // (another thread watching queriesInFlight) must count towards it.
        std::lock_guard lock(m_mutex);
        ++m_counts[name];
        // The increment comes first, so this query is included in the peak. Two overlapping
        // queries raise it to 2, and it stays 2 after both have returned.
        m_mostInFlight = std::max(m_mostInFlight, ++m_inFlight);
        if (m_delay > 0)
            answerAt = core::Deadline::after(m_delay).monotonic();
        // The hook is copied and called after the lock is released, so it may call this object's
        // setters or counters without deadlock.
        hook = m_hook;
    }
    if (answerAt) {
        auto condition = core::Condition::create();
        std::unique_lock lock(condition->mutex());
        // The condition belongs to this call and its predicate is never true, so the wait ends by
        // reaching the deadline on the clock.
        condition->waitUntil(lock, *answerAt, [] { return false; });
    }
    if (hook)
        hook(name);
    // The count goes down only after the answer is complete, so a query still writing its files is
    // seen as in flight.
    auto result = answer(name, input);
    {
        std::lock_guard lock(m_mutex);
        --m_inFlight;
    }
    return result;
}

// Called from query() without the lock held, which matters because each branch takes the lock
// itself and std::mutex cannot be locked twice by one thread.
std::optional<core::Dictionary> Joulary::answer(const std::string& name, const std::optional<core::Dictionary>& input)
{
    if (name == "SafeLogFile")
        return input ? safeLogFile(*input) : std::nullopt;
    if (name == "Archives")
        return input ? archives(*input) : std::nullopt;
    std::lock_guard lock(m_mutex);
    auto it = m_answers.find(name);
    if (it == m_answers.end())
        return std::nullopt;
    return it->second;
}

// Three outcomes: no answer when "path" is missing or not a string, an empty dictionary when there
// is no log or it cannot be written, and the path once the copy is in place.
std::optional<core::Dictionary> Joulary::safeLogFile(const core::Dictionary& input)
{
    const core::Value* path = input.find("path");
    if (!path || !path->isString())
        return std::nullopt;
    std::optional<std::string> contents;
    {
        std::lock_guard lock(m_mutex);
        contents = m_currentLog;
    }
    // The copy goes through the watch file system, so a path outside the watch's root is refused.
    if (!contents || !core::WatchFileSystem::writeFileAtomically(*path->ifString(), *contents, 0600))
        return core::Dictionary{};
    return core::Dictionary{{"path", *path->ifString()}};
}

std::optional<core::Dictionary> Joulary::archives(const core::Dictionary& input)
{
    const core::Value* folder = input.find("folder");
    if (!folder || !folder->isString())
        return std::nullopt;
    std::optional<std::vector<ArchiveFile>> files;
    bool wrongFolder;
    {
        // List and flag are copied together under one lock, so they match each other and the slow
        // file writes run without it.
        std::lock_guard lock(m_mutex);
        files = m_archives;
        wrongFolder = m_wrongFolder;
    }
    if (!files)
        return std::nullopt;
    const std::string& target = *folder->ifString();
    // Only the answer is wrong: for "/tmp/a" it names "/tmp/a/elsewhere/", and no folder or file
    // is made.
    if (wrongFolder)
        return core::Dictionary{{"folder", joinPath(target, "elsewhere/")}};
    if (!core::WatchFileSystem::makeDirectories(target, 0700))
        return std::nullopt;
    // The first failed write ends the query without an answer; files written before it stay in the
    // folder.
    for (const auto& file : *files)
        if (!core::WatchFileSystem::writeFileAtomically(joinPath(target, file.relativePath), file.contents, 0600))
            return std::nullopt;
    return core::Dictionary{{"folder", target}};
}

std::optional<core::Dictionary> JYQueryRegistered(int64_t service, const std::string& query,
                                                  const std::optional<core::Dictionary>& input)
{
    return Joulary::shared()->query(service, query, input);
}

}
