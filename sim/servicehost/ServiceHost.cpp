/*
 * Plays a scenario against the app that enrols and reports what passed between them. create()
 * makes the listener, resume() opens it, play() waits for the enrolment and blocks through the
 * steps, and stop() closes the links. The app's calls come in through handleCall() while play()
 * waits, so both sides share their state under the mutex of m_condition and wake waiters with
 * notifyAll(). note() takes that mutex itself and rewrites the report, so it must be called
 * without holding it.
 */
#include <sim/servicehost/ServiceHost.h>

#include <Core/Base64.h>
#include <Core/Json.h>
#include <Core/Log.h>
#include <Core/WatchFileOpener.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <TST/TSTSession.h>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const core::Log& hostLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.servicehost");
    return log;
}

// A missing, non-numeric, zero or negative value gives the fallback, so "timeout": 0 means the
// default wait and not an instant one.
double seconds(const core::Dictionary& a, const char* key, double fallback)
{
    const core::Value* v = a.find(key);
    return v && (v->isInteger() || v->isReal()) && v->doubleValue() > 0 ? v->doubleValue() : fallback;
}

core::Value valueOr(const core::Dictionary& a, const char* key, core::Value fallback)
{
    const core::Value* v = a.find(key);
    return v ? *v : fallback;
}

}

// The constructor leaves m_listener unset, and resume() and stop() use it untested, so a host has
// to come from here. It must live in a shared_ptr because resume() and accept() call
// shared_from_this().
std::shared_ptr<ServiceHost> ServiceHost::create(Scenario scenario, std::string reportPath, core::ErrorPtr* error)
{
    auto host = std::make_shared<ServiceHost>(std::move(scenario), std::move(reportPath));
    host->m_listener = ipc::Listener::create(TSTSession::kServiceName, ipc::PeerRequirement::sameUser(), error);
    return host->m_listener ? host : nullptr;
}

ServiceHost::ServiceHost(Scenario scenario, std::string reportPath)
    : m_scenario(std::move(scenario)), m_reportPath(std::move(reportPath))
{
}

void ServiceHost::resume()
{
    // The host owns the listener, which keeps this handler, so a strong pointer would be a cycle.
    // Once the host is gone a new connection is answered with false.
    std::weak_ptr<ServiceHost> weak = shared_from_this();
    m_listener->setNewConnectionHandler([weak](std::shared_ptr<ipc::Connection> c) {
        auto self = weak.lock();
        return self && self->accept(c);
    });
    m_listener->resume();
}

void ServiceHost::stop()
{
    m_listener->invalidate();
    // The list is copied and the links are closed outside the lock, because their invalidation
    // handler takes the same mutex.
    std::vector<std::shared_ptr<ipc::Connection>> all;
    {
        std::lock_guard lock(m_condition->mutex());
        all = m_connections;
    }
    for (auto& c : all)
        c->invalidate();
}

// Returns its own strong reference, usable after the lock is gone. m_app stays set when the app
// disconnects, so a non-null answer means that an app enrolled, not that its link is open.
std::shared_ptr<ipc::Connection> ServiceHost::app() const
{
    std::lock_guard lock(m_condition->mutex());
    return m_app;
}

// The flag changes under the mutex; otherwise a waiter could test its condition just before the
// change and then sleep through the notification. The links stay open until stop().
void ServiceHost::requestStop()
{
    {
        std::lock_guard lock(m_condition->mutex());
        m_stopRequested = true;
    }
    m_condition->notifyAll();
}

// Takes no lock, so the caller must hold the mutex. The waits test it to give up before their
// timeout when the app is lost or a stop is asked for.
bool ServiceHost::interrupted() const
{
    return m_appGone || m_stopRequested;
}

void ServiceHost::note(std::string event)
{
    hostLog().log("%@", event);
    {
        std::lock_guard lock(m_condition->mutex());
        m_events.push_back(std::move(event));
    }
    // This also wakes waiters for state the caller changed just before, such as a stored result or
    // an enrolment.
    m_condition->notifyAll();
    core::ErrorPtr error;
    // Rewriting the file at each event keeps it current if the process ends early. A failed write
    // is logged and the session goes on.
    if (!writeReport(&error))
        hostLog().error("Cannot write the report: %@", error);
}

// An app that stays connected past the timeout gets a log line, and the end step still succeeds.
void ServiceHost::awaitAppClosing(double timeout)
{
    std::unique_lock lock(m_condition->mutex());
    if (!m_condition->waitForRealSeconds(lock, timeout, [&] { return interrupted(); }))
        hostLog().error("The app kept its side open %@ s after the end", timeout);
}

bool ServiceHost::accept(const std::shared_ptr<ipc::Connection>& connection)
{
    // The connection keeps these handlers and the host keeps the connection, so strong pointers to
    // either would form a cycle.
    std::weak_ptr<ServiceHost> weak = shared_from_this();
    std::weak_ptr<ipc::Connection> weakConnection = connection;
    connection->setExportedHandler(
        [weak, weakConnection](const std::string& op, const core::Array& args, ipc::Connection::Reply reply) {
            auto self = weak.lock();
            auto from = weakConnection.lock();
            if (self && from)
                self->handleCall(from, op, args, std::move(reply));
        });
    connection->setInvalidationHandler([weak, weakConnection](core::ErrorPtr) {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_condition->mutex());
            // Losing a connection that did not enrol does not end the session. m_app is tested
            // first because two null pointers would compare equal.
            if (self->m_app && self->m_app == weakConnection.lock())
                self->m_appGone = true;
        }
        self->m_condition->notifyAll();
    });
    {
        std::lock_guard lock(m_condition->mutex());
        m_connections.push_back(connection);
    }
    // Calls may arrive from here on, so the handlers and the list entry must be in place before.
    connection->resume();
    return true;
}

// Texts and enrolment are open to a connection that has not enrolled; other calls go on to
// handleAppCall() if they come from the enrolled one. A call may carry no reply, hence the test in
// answer().
void ServiceHost::handleCall(const std::shared_ptr<ipc::Connection>& from, const std::string& op,
                             const core::Array& args, ipc::Connection::Reply reply)
{
    auto answer = [&](core::Array a) {
        if (reply)
            reply(std::move(a));
    };
    if (op == "localizedStrings")
        return answer(core::Array{m_scenario.localizedStrings});
    if (op == "enroll") {
        std::string serial = !args.empty() && args[0].ifString() ? *args[0].ifString() : std::string();
        bool taken = false;
        {
            std::lock_guard lock(m_condition->mutex());
            // Test and assignment share one lock, so two apps enrolling at once cannot both be
            // taken. A second app is refused even when the scenario accepts enrolment.
            if (!m_app && m_scenario.acceptEnrollment) {
                m_app = from;
                m_serialNumber = serial;
                taken = true;
            }
        }
        if (taken) {
            answer(core::Array{true, core::Value::null()});
            note("app: enroll " + serial);
            return;
        }
        // note() wakes play() as well, but m_refusedEnrollments has not changed yet, so the wait
        // goes on until the reply is out.
        note("app: enroll " + serial + " (refused)");
        // The refusal goes out before the player hears of it, since a refusing scenario ends right after.
        answer(core::Array{false, m_scenario.enrollmentErrorCode ? core::Value(*m_scenario.enrollmentErrorCode)
                                                                 : core::Value(-1000)});
        {
            std::lock_guard lock(m_condition->mutex());
            ++m_refusedEnrollments;
        }
        m_condition->notifyAll();
        return;
    }
    // Before an enrolment app() is null and matches no caller, so those calls end here too,
    // without a reply.
    if (from != app()) {
        hostLog().error("Call %@ from a session that did not enrol", op);
        return;
    }
    handleAppCall(op, args, std::move(reply));
}

void ServiceHost::handleAppCall(const std::string& op, const core::Array& args, ipc::Connection::Reply reply)
{
    auto answer = [&](core::Array a) {
        if (reply)
            reply(std::move(a));
    };
    if (op == "sendTestResult") {
        // The fields go by position: identifier, status, duration, data, files. A shorter list is
        // not recorded and does not satisfy a waiting step.
        if (args.size() < 5) {
            hostLog().error("A test result without its fields");
            return;
        }
        // Test identifiers are integers; anything else from the peer is refused here, before it is kept,
        // written into the report or used for a copied file.
        const int64_t* testId = args[0].ifInteger();
        if (!testId) {
            hostLog().error("A test result with an identifier that is not an integer: %@", args[0]);
            note("app: sendTestResult refused (identifier not an integer)");
            return;
        }
        // The lock is released again before copyFiles(), which takes the same mutex to number its
        // files.
        core::Value suite;
        {
            std::lock_guard lock(m_condition->mutex());
            suite = m_currentSuite;
        }
        core::Dictionary record{
            {"testId", args[0]},
            {"suite", suite},
            {"statusCode", args[1]},
            {"duration", args[2]},
            {"data", args[3].ifDictionary() ? args[3] : core::Value(core::Dictionary())},
            {"files", copyFiles(*testId, args[4].ifArray() ? *args[4].ifArray() : core::Array())},
        };
        {
            std::lock_guard lock(m_condition->mutex());
            // Stored after its files are copied, so whoever waits for the result finds a complete
            // record. The wake-up comes from note() below.
            m_results.push_back({args[0], record});
        }
        note("app: sendTestResult " + args[0].description() + " status " + args[1].description());
        return;
    }
    if (op == "requestAsset") {
        std::string name = !args.empty() && args[0].ifString() ? *args[0].ifString() : std::string();
        // An unknown name is answered with null and -1, and is still listed in the report with
        // "served" false.
        const core::Value* data = m_scenario.assets.find(name);
        {
            std::lock_guard lock(m_condition->mutex());
            m_assetRequests.append(core::Dictionary{{"name", name}, {"served", data != nullptr}});
        }
        note("app: requestAsset " + name);
        return answer(data ? core::Array{*data, core::Value::null()} : core::Array{core::Value::null(), -1});
    }
    if (op == "idle") {
        {
            std::lock_guard lock(m_condition->mutex());
            ++m_idles;
        }
        note("app: idle");
        return;
    }
    if (op == "end") {
        note("app: end");
        {
            std::lock_guard lock(m_condition->mutex());
            // The first side to end the session is the one recorded; an end or drop already set by
            // the host is not overwritten.
            if (!m_endedBy)
                m_endedBy = "app";
        }
        tell("didEndWithError", core::Array{core::Value::null()});
        m_condition->notifyAll();
        return;
    }
    hostLog().error("Unknown call from the app: %@", op);
}

// Gives nothing when no app has enrolled, the call fails, the time runs out, or the wait is
// interrupted before an answer. The connection's callback must run on another thread than this
// one, which blocks.
std::optional<core::Array> ServiceHost::ask(const std::string& op, core::Array args, double timeout)
{
    auto connection = app();
    if (!connection)
        return std::nullopt;
    // The outer optional says whether the callback has run, the inner one whether it brought a
    // reply. Both this and the condition are shared, since a late callback may run after the
    // function has returned.
    auto answered = std::make_shared<std::optional<std::optional<core::Array>>>();
    auto condition = m_condition;
    connection->call(op, std::move(args), [answered, condition](std::optional<core::Array> reply, core::ErrorPtr) {
        {
            std::lock_guard lock(condition->mutex());
            *answered = std::move(reply);
        }
        condition->notifyAll();
    });
    std::unique_lock lock(m_condition->mutex());
    if (!m_condition->waitForRealSeconds(lock, timeout, [&] { return answered->has_value() || interrupted(); })) {
        // waitedInVain() takes the mutex, so it must be free by then.
        lock.unlock();
        waitedInVain(core::Dictionary{{"operation", op}, {"seconds", timeout}});
        return std::nullopt;
    }
    return answered->has_value() ? **answered : std::nullopt;
}

void ServiceHost::waitedInVain(core::Dictionary what)
{
    {
        std::lock_guard lock(m_condition->mutex());
        // The first missing answer is kept for the report; later ones appear among its events.
        if (m_unanswered.isNull())
            m_unanswered = what;
    }
    note("host: no answer from the app: " + core::Value(what).description());
}

void ServiceHost::tell(const std::string& op, core::Array args)
{
    if (auto connection = app())
        connection->call(op, std::move(args));
}

// Runs inside the wait condition of waitForResult(), so it expects the mutex to be held and takes
// no lock.
size_t ServiceHost::resultCount(const core::Value& testId) const
{
    size_t n = 0;
    for (const auto& r : m_results)
        if (r.testId == testId)
            ++n;
    return n;
}

// `seen` counts the results of this test that earlier waits have used up, not those present now,
// so a result that came before the wait still ends it. On a first run seen is 0 and one result is
// enough; a second run of the same test then needs two.
bool ServiceHost::waitForResult(const core::Value& testId, size_t seen, double timeout)
{
    std::unique_lock lock(m_condition->mutex());
    bool arrived = m_condition->waitForRealSeconds(lock, timeout, [&] { return resultCount(testId) > seen || interrupted(); });
    if (!arrived) {
        lock.unlock();
        waitedInVain(core::Dictionary{{"operation", "sendTestResult"}, {"testId", testId}, {"seconds", timeout}});
        return false;
    }
    // An interruption ends the wait too, so the count decides. A result that arrived before the
    // app left is still accepted.
    if (resultCount(testId) <= seen)
        return false;
    // Moves on by one even if two results have come, which leaves the second for the next wait.
    m_resultsSeen[testId.description()] = seen + 1;
    return true;
}

size_t ServiceHost::seenResults(const core::Value& testId) const
{
    std::lock_guard lock(m_condition->mutex());
    auto it = m_resultsSeen.find(testId.description());
    return it == m_resultsSeen.end() ? 0 : it->second;
}

core::Array ServiceHost::copyFiles(int64_t testId, const core::Array& files)
{
    // A result names files the host copies beside its report. Each is opened beneath the watch root with no link
    // followed (WatchFileOpener), so only regular files truly inside the watch's file system are taken, whatever
    // path the app sends; the copy is made from that very descriptor. The copy's name is the host's own.
    core::MutableArray out;
    // A report at "out/run.json" puts its copies into "out/run-files".
    const fs::path folder = fs::path(m_reportPath).parent_path() / (fs::path(m_reportPath).stem().string() + "-files");
    for (const auto& f : files) {
        core::MutableDictionary entry;
        entry.set("path", f);
        const std::string* path = f.ifString();
        core::FileDescriptor source;
        core::ErrorPtr error;
        // A path that maps to a watch path is a host path already and is opened as one; other text
        // is taken as a path on the watch. A value that is not text leaves `source` invalid and is
        // refused below.
        if (path && core::WatchPath::watchPath(*path))
            source = core::WatchFileOpener::openHostForReading(*path, &error);
        else if (path)
            source = core::WatchFileOpener::openForReading(*path, &error);
        struct stat st {};
        // The size is read from the open descriptor, so it belongs to the file that will be copied
        // even if the path changes meanwhile.
        if (!source.valid() || ::fstat(source.get(), &st) != 0 || st.st_size > kMaxCopiedFileBytes) {
            entry.set("copied", core::Value::null());
            entry.set("refused", "not a regular file of the watch");
            out.append(entry.build());
            continue;
        }
        std::error_code ec;
        fs::create_directories(folder, ec);
        size_t n;
        {
            std::lock_guard lock(m_condition->mutex());
            // The number runs through the whole session, so several files of one test get
            // different names, such as 9001-1 and 9001-2. A failed copy uses up its number.
            n = ++m_fileCount;
        }
        fs::path target = folder / (std::to_string(testId) + "-" + std::to_string(n));
        if (copyDescriptor(source.get(), target))
            entry.set("copied", target.string());
        else
            entry.set("copied", core::Value::null());
        out.append(entry.build());
    }
    return out.build();
}

bool ServiceHost::copyDescriptor(int from, const fs::path& target)
{
    // O_EXCL makes this fail when the name is taken, so no existing file is overwritten and the
    // unlink calls below remove a file created here.
    core::FileDescriptor to(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!to.valid())
        return false;
    char buffer[1 << 16];
    uint64_t total = 0;
    for (;;) {
        ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // A failed read is tested first, so that -1 is not added to the unsigned total. The bytes
        // are counted again because the file may have grown since its size was read.
        if (got < 0 || (total += static_cast<uint64_t>(got)) > kMaxCopiedFileBytes)
            break;
        if (got == 0)
            return true;
        // write may take part of the data: if 40000 of 65536 bytes go out, the next round starts
        // at 40000.
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to.get(), buffer + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                to.reset();
                ::unlink(target.c_str());
                return false;
            }
            done += put;
        }
    }
    // Reached after a read error or past the size limit; the partial copy is removed.
    to.reset();
    ::unlink(target.c_str());
    return false;
}

// False means that no app enrolled in time, a step failed, a stop was requested, or the app left
// before an end was recorded. A refusing scenario succeeds after its first refusal.
bool ServiceHost::play(double enrollTimeout)
{
    {
        std::unique_lock lock(m_condition->mutex());
        bool asked = m_condition->waitForRealSeconds(lock, enrollTimeout, [&] {
            return m_app != nullptr || (!m_scenario.acceptEnrollment && m_refusedEnrollments > 0) || m_stopRequested;
        });
        if (!m_app) {
            // A scenario that refuses the enrolment is done once it has refused one.
            if (asked && !m_stopRequested)
                return true;
            hostLog().error(m_stopRequested ? "Stopped before an app enrolled" : "No app enrolled");
            return false;
        }
    }
    for (const auto& step : m_scenario.steps) {
        {
            std::lock_guard lock(m_condition->mutex());
            // An end sent by the app is noticed here, between steps, and the remaining steps are
            // skipped.
            if (interrupted() || m_endedBy)
                break;
        }
        if (!runStep(step)) {
            note("host: step " + step.action + " failed");
            return false;
        }
    }
    std::lock_guard lock(m_condition->mutex());
    // A lost link is expected after an end or a drop, both of which set m_endedBy; without it the
    // app left too early.
    return !m_stopRequested && (!m_appGone || m_endedBy.has_value());
}

// Required arguments are read untested because checkStep() has passed them. Steps that just tell
// the app something succeed once sent; those that need a reply or a result fail without one.
bool ServiceHost::runStep(const Scenario::Step& step)
{
    const auto& a = step.arguments;
    const std::string& action = step.action;
    note("host: " + action);
    if (action == "start") {
        tell("didStart", {});
    } else if (action == "queryProperties") {
        core::Value components = valueOr(a, "components", core::Array());
        auto reply = ask("queryProperties", core::Array{components}, seconds(a, "timeout", kDefaultReplyTimeout));
        if (!reply || reply->empty())
            return false;
        std::lock_guard lock(m_condition->mutex());
        m_profile = (*reply)[0];
        // m_profile holds the latest answer, while this list keeps one entry for each answered
        // query.
        m_profileQueries.append(core::Dictionary{{"components", components}, {"profile", (*reply)[0]}});
    } else if (action == "queryAvailableTests") {
        auto reply = ask("queryAvailableTests", {}, seconds(a, "timeout", kDefaultReplyTimeout));
        if (!reply || reply->empty())
            return false;
        std::lock_guard lock(m_condition->mutex());
        m_availableTests = (*reply)[0];
    } else if (action == "settings") {
        auto reply = ask("didUpdateSettings", core::Array{*a.find("settings")}, seconds(a, "timeout", kDefaultReplyTimeout));
        if (!reply || reply->empty())
            return false;
        std::lock_guard lock(m_condition->mutex());
        m_settings = (*reply)[0];
    } else if (action == "startSuite" || action == "completeSuite") {
        if (action == "startSuite") {
            std::lock_guard lock(m_condition->mutex());
            // Set before the app is told, so that a result it sends at once is filed under the new
            // suite. completeSuite leaves it in place.
            m_currentSuite = *a.find("name");
        }
        tell(action == "startSuite" ? "didStartTestSuite" : "didCompleteTestSuite",
             core::Array{*a.find("name"), valueOr(a, "description", "")});
    } else if (action == "cancelSuite") {
        tell("didCancelSuite", {});
    } else if (action == "progress") {
        tell("didUpdateTestSuiteProgress", core::Array{*a.find("value")});
    } else if (action == "startTest") {
        core::Value testId = *a.find("testId");
        {
            std::lock_guard lock(m_condition->mutex());
            m_started.append(core::Dictionary{{"testId", testId}, {"suite", m_currentSuite}});
        }
        tell("startTest", core::Array{testId, valueOr(a, "parameters", core::Dictionary())});
        // A missing "wait" means to wait. With false the step ends here, and a later waitForResult
        // step can pick up the result.
        const core::Value* wait = a.find("wait");
        if (!wait || wait->boolValue())
            return waitForResult(testId, seenResults(testId), seconds(a, "timeout", kDefaultResultTimeout));
    } else if (action == "waitForResult") {
        core::Value testId = *a.find("testId");
        return waitForResult(testId, seenResults(testId), seconds(a, "timeout", kDefaultResultTimeout));
    } else if (action == "cancelTest") {
        tell("cancelTest", core::Array{*a.find("testId")});
    } else if (action == "pause") {
        tell("didPauseWithError", core::Array{*a.find("code")});
    } else if (action == "resume") {
        tell("didResume", {});
    } else if (action == "pauseSending") {
        tell("didPauseSendingResultForTest", core::Array{*a.find("testId"), *a.find("code")});
    } else if (action == "resumeSending") {
        tell("didResumeSendingResultForTest", core::Array{*a.find("testId")});
    } else if (action == "finishSending") {
        tell("didFinishSendingResultForTest", core::Array{*a.find("testId")});
    } else if (action == "image") {
        // Text that does not decode is sent as empty data; the step still succeeds.
        auto data = core::Base64::decode(*a.find("base64")->ifString());
        tell("didUpdateTestSuiteImage", core::Array{data ? core::Value(*data) : core::Value(core::Data())});
    } else if (action == "sleep") {
        std::unique_lock lock(m_condition->mutex());
        // An interruption cuts the sleep short without failing the step; play() sees it before the
        // next one.
        m_condition->waitForRealSeconds(lock, a.find("seconds")->doubleValue(), [&] { return interrupted(); });
    } else if (action == "drop") {
        // Closed before the lock is taken, since the invalidation handler needs the mutex.
        if (auto connection = app())
            connection->invalidate();
        std::lock_guard lock(m_condition->mutex());
        if (!m_endedBy)
            m_endedBy = "drop";
    } else if (action == "end") {
        core::Value code = valueOr(a, "code", core::Value::null());
        {
            std::lock_guard lock(m_condition->mutex());
            // If the app ended first, its end stands and this code is not recorded, though the app
            // is still told.
            if (!m_endedBy) {
                m_endedBy = "host";
                m_endCode = code;
            }
        }
        tell("didEndWithError", core::Array{code});
        // Leaving at once would close the link under the end while the app may still be busy with earlier
        // events; the app closes its side once it has taken the end.
        awaitAppClosing(kEndLinger);
    }
    return true;
}

// Taken under one lock, so the values belong to the same moment. "enrolled" stays true after the
// app has gone; "appDisconnected" tells the two apart.
core::Dictionary ServiceHost::report() const
{
    std::lock_guard lock(m_condition->mutex());
    core::MutableArray results;
    for (const auto& r : m_results)
        results.append(r.record);
    core::MutableArray events;
    for (const auto& e : m_events)
        events.append(e);
    return core::Dictionary{
        {"scenario", m_scenario.name},
        {"serialNumber", m_serialNumber ? core::Value(*m_serialNumber) : core::Value::null()},
        {"enrolled", m_app != nullptr},
        {"profile", m_profile.value_or(core::Value::null())},
        {"profileQueries", m_profileQueries.build()},
        {"availableTests", m_availableTests.value_or(core::Value::null())},
        {"settings", m_settings.value_or(core::Value::null())},
        {"started", m_started.build()},
        {"results", results.build()},
        {"assetRequests", m_assetRequests.build()},
        {"idles", m_idles},
        {"endedBy", m_endedBy ? core::Value(*m_endedBy) : core::Value::null()},
        {"endCode", m_endCode},
        {"appDisconnected", m_appGone},
        {"stopped", m_stopRequested},
        {"refusedEnrollments", m_refusedEnrollments},
        {"unanswered", m_unanswered},
        {"events", events.build()},
    };
}

bool ServiceHost::writeReport(core::ErrorPtr* error)
{
    // The snapshot is taken inside this lock, so an older one cannot be written over a newer one.
    // report() then takes the state mutex, so that order of the two locks must be kept.
    std::lock_guard lock(m_reportMutex);
    std::string text = core::Json::write(report(), {.pretty = true}) + "\n";
    return core::WatchFileSystem::writeHostFileAtomically(m_reportPath, text, 0644, error);
}
