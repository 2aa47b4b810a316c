/*
 * Plays a whole session and reports on it. run() prepares folders and watch, starts the system
 * server, the daemon, the service host and the app in that order, follows them until something
 * ends the session, stops every process and lets finish() judge the outcome. What goes wrong after
 * the preparation is collected as sentences through problem(), and finish() puts these into
 * report.json and prints them. A signal may arrive at any wait: the callback in run() records it
 * and wakes the supervisor, and the loops check stopRequested() on each turn.
 */
#include <sim/orrin/SessionRunner.h>

#include <Core/Clock.h>
#include <sim/orrin/HostReport.h>
#include <sim/orrin/ProgressDisplay.h>
#include <sim/orrin/ResultsTable.h>
#include <sim/orrin/RunFolders.h>
#include <sim/orrin/ScenarioOutline.h>
#include <sim/orrin/ServiceProbe.h>
#include <sim/orrin/SessionFollower.h>
#include <sim/orrin/SignalWatcher.h>
#include <sim/orrin/WatchServerLaunch.h>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace orrin {

namespace {

// These times are in seconds. The waits are upper bounds; the loops that use them leave earlier
// when what they wait for has happened.
constexpr double kPollInterval = 0.1;
constexpr double kFinalStateWait = 5;
// The longest wait for the app's final screen to come to rest (its pictures say when it has).
constexpr double kFinalScreenWait = 3;
// Shorter than the ordinary poll, since this wait is brief and should end soon after the picture
// is there.
constexpr double kRestPollInterval = 0.02;
// After the app ended its session with an error the host is given this long to end by itself.
constexpr double kHostEndWait = 3;
// The names whose sockets startService() waits for, as opposed to the program names used for
// processes and logs.
constexpr const char* kDaemonService = "com.tamber.checkwelld";
constexpr const char* kHostService = "com.tamber.servicehost";

}

SessionRunner::SessionRunner(Options options, CommandContext& context) : m_options(std::move(options)), m_context(context)
{
}

// Builds on m_options.out, which prepare() replaces with the canonical path before any program is
// given its log.
std::string SessionRunner::logPath(const std::string& program) const
{
    return m_options.out + "/logs/" + program + ".log";
}

// Null when no process of that name was started. The supervisor owns the process; callers only
// borrow the pointer.
ChildProcess* SessionRunner::child(const std::string& name) const
{
    for (const auto& c : m_supervisor.children())
        if (c->name() == name)
            return c.get();
    return nullptr;
}

// Only collects the text. A problem added before finish() picks the outcome rules out "completed";
// one added after that only explains it.
void SessionRunner::problem(const std::string& text)
{
    m_report.session.problems.push_back(text);
}

// Makes everything ready without starting a process, and answers an exit code. Its failures are
// printed directly, because run() returns on them and no report is written.
int SessionRunner::prepare()
{
    std::string folderError;
    auto folders = RunFolders::prepareOut(m_options.out, &folderError);
    if (!folders) {
        std::fprintf(m_context.err, "orrin session: %s\n", folderError.c_str());
        return kExitFailure;
    }
    m_options.out = folders->out;
    m_screenshots = folders->screenshots;
    m_hostReportPath = m_options.out + "/servicehost-report.json";
    std::error_code ec;
    // A report left by an earlier run would be followed as this session's progress, and taken for
    // its result if the host wrote none. Having nothing to remove is no error.
    fs::remove(m_hostReportPath, ec);

    std::string error;
    // Tells a mistake on the command line, which gets the hint at --help and the usage code, from
    // a failure of the preparation itself.
    WatchSetup::Failure kind = WatchSetup::Failure::None;
    m_watch = WatchSetup::prepare(m_context.paths, m_options.device, m_options.root, &error, &kind);
    if (!m_watch) {
        std::fprintf(m_context.err, "orrin session: %s%s\n", error.c_str(),
                     kind == WatchSetup::Failure::Usage ? " (see orrin session --help)" : "");
        return kind == WatchSetup::Failure::Usage ? kExitUsage : kExitFailure;
    }
    // Worked out before the watch is applied, so wearers that cannot be used end the command
    // first. The arguments are kept because startApp() also needs to know whether there are any.
    auto watchd = WatchServerLaunch::arguments(ScenarioOutline::testWearers(m_options.scenario), std::nullopt,
                                               m_context.paths, &error);
    if (!watchd) {
        std::fprintf(m_context.err, "orrin session: %s\n", error.c_str());
        return kExitUsage;
    }
    m_watchdArguments = *watchd;
    m_watch->apply();
    m_report.session.device = m_watch->devicePath();
    m_report.session.scenario = m_options.scenario;
    m_report.session.root = m_watch->root();
    m_report.session.out = m_options.out;
    const auto& seed = m_watch->seed();
    std::fprintf(m_context.out, "watch %s, root %s (%s, %d seed files)\nscenario %s\n", m_watch->deviceName().c_str(),
                 m_watch->root().c_str(), seed.reused ? "reused" : "new", seed.filesSeeded, m_options.scenario.c_str());
    std::fflush(m_context.out);
    return kExitSuccess;
}

// Starts a program and returns true once its service listens, so the next one can connect at once.
// On false, the reason has been recorded as a problem, unless a stop was requested. A program that
// failed to serve may still be running; stopAll() in run() ends it.
bool SessionRunner::startService(const std::string& program, const std::string& service,
                                 std::vector<std::string> arguments)
{
    std::string error;
    ChildProcess* process = m_supervisor.start(
        {program, m_context.paths.program(program), std::move(arguments), m_watch->environment(), logPath(program)},
        &error);
    if (!process) {
        problem(error);
        return false;
    }
    auto deadline = core::Deadline::after(m_options.startTimeout);
    while (!ServiceProbe::isListening(service)) {
        // Looked at before the deadline, so a program that ended early is reported with how it
        // ended and not as slow.
        if (auto exit = process->poll()) {
            problem(program + " " + exit->description() + " before it served " + service + " (see " +
                    logPath(program) + ")");
            return false;
        }
        // No problem is recorded: finish() reports the signal as the outcome.
        if (stopRequested())
            return false;
        if (deadline.hasPassed()) {
            problem(program + " did not serve " + service + " within " +
                    std::to_string(static_cast<int>(m_options.startTimeout)) + " s (see " + logPath(program) + ")");
            return false;
        }
        // Waits through the supervisor and not with a plain sleep, as that is what the signal
        // callback wakes.
        m_supervisor.pause(0.02);
    }
    return true;
}

bool SessionRunner::startApp()
{
    // A copy, so the variables added below reach the app and not the other programs.
    auto environment = m_watch->environment();
    environment["ORRIN_SCREENSHOTS"] = m_screenshots;
    // A scenario with wearers plays interactive tests: their test-automation events are what the wearer
    // reacts to.
    if (!m_watchdArguments.empty())
        environment["ORRIN_TEST_AUTOMATION"] = "1";
    std::string error;
    // No service is waited for here: success means only that the process was started. An app that
    // ends right away is noticed in follow().
    if (!m_supervisor.start({kApp, m_context.paths.program(kApp), {}, environment, logPath(kApp)}, &error)) {
        problem(error);
        return false;
    }
    return true;
}

// Shows progress until the session is over, fails, runs out of time or is interrupted. It stops no
// process itself: every way out leads to display.finish(), and run() takes it from there.
void SessionRunner::follow()
{
    ProgressDisplay display(m_context.out, ProgressDisplay::isTerminal(m_context.out),
                            ProgressDisplay::terminalWidth(m_context.out));
    SessionFollower follower(m_hostReportPath, ScenarioOutline::suiteSizes(m_options.scenario));
    auto deadline = core::Deadline::after(m_options.timeLimit);
    // None of the three is null: run() calls this only after all the starts succeeded.
    ChildProcess* host = child(kServiceHost);
    ChildProcess* app = child(kApp);
    ChildProcess* daemon = child(kDaemon);
    for (;;) {
        auto update = follower.poll();
        for (const auto& m : update.messages)
            display.message(m);
        display.update(update.progress);
        if (stopRequested())
            break;
        // All three are looked at before any is blamed: when the app or the daemon goes, the host ends soon
        // after (its link is gone), often within one poll; the one that failed first is named, then the rest.
        auto hostExit = host->poll();
        auto appExit = app->poll();
        auto daemonExit = daemon->poll();
        // Checked before the failures, so a host that ended well makes a regular end even when the
        // app or the daemon is found gone in the same turn.
        if (hostExit && hostExit->succeeded())
            break;   // the session's regular end
        if (hostExit || appExit || daemonExit) {
            std::string text;
            // Joins the ends in the order of the calls below. With the app and the host gone, the
            // text is "<app> ... before the session ended (see ...); then <host> ... (see ...)".
            auto add = [&](const char* name, const std::optional<ProcessExit>& exit, const char* when) {
                if (!exit)
                    return;
                std::string part =
                    std::string(name) + " " + exit->description() + when + " (see " + logPath(name) + ")";
                text += text.empty() ? part : "; then " + part;
            };
            add(kApp, appExit, " before the session ended");
            // The app is still alive, so it may be what held the others up. The text is empty at
            // this point, so nothing is overwritten, and a blocked app is named first.
            if (!appExit)
                text = appBlockage(*app);
            add(kDaemon, daemonExit, " during the session");
            add(kServiceHost, hostExit, "");
            problem(text);
            break;
        }
        // The app ended its session with an error (it could not enrol, or lost the host): nothing more will
        // happen. A host still waiting for an app that never enrolled is stopped.
        if (follower.lastState() && follower.lastState()->phase() == DaemonState::kPhaseInactive &&
            follower.lastState()->endedWithError()) {
            // The same wait lets the app's error panel settle and be pictured.
            auto hostDeadline = core::Deadline::after(kHostEndWait);
            // Ends at once when the host has gone. If it outlasts the wait, run() skips
            // awaitFinalState() and stopAll() ends it.
            while (!host->poll() && !hostDeadline.hasPassed() && !stopRequested())
                m_supervisor.pause(kPollInterval);
            break;
        }
        if (deadline.hasPassed()) {
            m_timedOut = true;   // finish() says what was running
            // Has to be asked now: after stopAll() the app has ended, and appBlockage() would have
            // nothing to say.
            m_blockedAtTimeLimit = appBlockage(*app);
            break;
        }
        m_supervisor.pause(kPollInterval);
    }
    display.finish();
}

// Describes an app that is alive but holds up the session: its process is stopped, it left
// something of the host's unanswered, or both, joined by "and". Empty when it has ended or neither
// is the case, so callers can test the text itself.
std::string SessionRunner::appBlockage(ChildProcess& app) const
{
    if (app.hasEnded())
        return {};
    const bool stopped = app.isStopped();
    std::string ignored;
    // Reads the file afresh, as the follower's copy is out of reach here. An unreadable report
    // simply means nothing is known to be unanswered.
    auto report = HostReport::read(m_hostReportPath, &ignored);
    std::optional<std::string> unanswered = report ? report->unanswered() : std::nullopt;
    if (!stopped && !unanswered)
        return {};
    std::string how = stopped ? "is stopped" : "";
    if (unanswered)
        how += (how.empty() ? "" : " and ") + *unanswered;
    return std::string(kApp) + " " + how + " (see " + logPath(kApp) + ")";
}

// Two waits in a row: up to 5 s for the daemon to record the Inactive phase, then up to 3 s for
// one more picture at rest. An interrupt or the end of the app cuts either short. Running out of
// time is no problem of the session, only a picture that may be missing.
void SessionRunner::awaitFinalState()
{
    // The app sends its last state (phase Inactive) once the host ended the session; give it a moment, then
    // let its final screen (the check mark's animation, or the error panel) settle and be pictured.
    ChildProcess* app = child(kApp);
    auto deadline = core::Deadline::after(kFinalStateWait);
    while (!stopRequested() && !deadline.hasPassed() && app && !app->hasEnded()) {
        auto state = DaemonState::readLast();
        if (state && state->phase() == DaemonState::kPhaseInactive) {
            // The final screen is pictured once the app's screen comes to rest after the end.
            const int before = appRestMark();
            auto settled = core::Deadline::after(kFinalScreenWait);
            while (!stopRequested() && !settled.hasPassed() && !app->poll() && appRestMark() <= before)
                m_supervisor.pause(kRestPollInterval);
            return;
        }
        app->poll();
        m_supervisor.pause(kPollInterval);
    }
}

// Reads the number the app leaves beside its pictures, or -1 when the file is missing, empty or
// does not begin with a number.
int SessionRunner::appRestMark() const
{
    std::ifstream in(m_screenshots + "/" + kApp + ".at-rest");
    int picture = -1;
    // Returns -1 outright and not `picture`, because a failed conversion stores 0 there, which
    // would pass for a real mark.
    if (!(in >> picture))
        return -1;
    return picture;
}

// Once prepare() has succeeded, every path goes through stopAll() and then finish(), so an
// interrupted or failed start also leaves a report and no running process.
int SessionRunner::run()
{
    if (int rc = prepare(); rc != kExitSuccess)
        return rc;

    // Set up before the first process is started, so an interrupt during the start is caught as
    // well. From the second signal on, the supervisor is told to hurry.
    SignalWatcher signals([this](int signal, int count) {
        // The exchange succeeds only while m_signal is still 0, so the first signal decides the
        // exit code: Ctrl-C followed by SIGTERM stays an interrupt by Ctrl-C.
        int expected = 0;
        m_signal.compare_exchange_strong(expected, signal);
        if (count > 1)
            m_supervisor.hurry();
        m_supervisor.wake();
    });

    // The watch's system server comes first: every other process of the watch reaches it.
    bool started = startService(WatchSetup::kWatchdProgram, WatchSetup::kWatchdService, m_watchdArguments) &&
                   startService(kDaemon, kDaemonService, {}) &&
                   startService(kServiceHost, kHostService,
                                {"--scenario", m_options.scenario, "--report", m_hostReportPath, "--enroll-timeout",
                                 std::to_string(static_cast<int>(m_options.enrollTimeout))}) &&
                   startApp();
    // The chain stops at the first failure, so this is true only when the three services listen
    // and the app was started.
    if (started) {
        follow();
        // A host still running means that follow() gave up on the session, so there is no final
        // screen to wait for.
        if (!stopRequested() && child(kServiceHost)->hasEnded())
            awaitFinalState();
    } else {
        // Also set when a signal cut the start short; finish() looks at the signal first and calls
        // that "interrupted".
        m_startFailed = true;
    }
    if (stopRequested())
        std::fprintf(m_context.err, "\norrin session: interrupted; stopping every process\n");
    // Needed after a failed start too, for the programs started before the one that failed. It
    // comes before finish(), which reports how each process ended and which had to be killed.
    m_report.processes = m_supervisor.stopAll(m_options.grace);
    return finish();
}

void SessionRunner::explainTimeLimit()
{
    // The tests started without a result were running when the time ran out (the last one is the one in front).
    std::string running;
    // Each unfinished test replaces the one before it, so the last started is named: "... 900 s
    // ran out while Diagnostic-7 (suite "A") was running; every process was stopped".
    if (m_report.host)
        for (const auto& t : m_report.host->tests())
            if (!t.status)
                running = "Diagnostic-" + std::to_string(t.testId) + " (suite \"" + t.suite + "\")";
    problem("the time limit of " + std::to_string(static_cast<int>(m_options.timeLimit)) + " s ran out " +
            (running.empty() ? std::string("while no test was running") : "while " + running + " was running") +
            "; every process was stopped" + (m_blockedAtTimeLimit.empty() ? "" : ": " + m_blockedAtTimeLimit));
}

// Adds exactly one problem, from the most specific cause to the most general: no enrolment, a
// connection dropped by the host, an error code from the host, and last the bare state errors.
void SessionRunner::explainErrorEnd()
{
    const auto& host = m_report.host;
    // Without a daemon state the list is empty, so the enrolment case cannot match and the cause
    // has to come from the host's report.
    std::vector<int64_t> stateErrors = m_report.daemon ? m_report.daemon->errorCodes() : std::vector<int64_t>();
    auto has = [&](int64_t code) { return std::find(stateErrors.begin(), stateErrors.end(), code) != stateErrors.end(); };
    // Both sides have to agree: the host saw no enrolment and the daemon recorded code 0 or 1. If
    // it recorded both, 0 is named.
    if (host && !host->enrolled() && (has(0) || has(1))) {
        problem("the app opened no session with the service host: it could not enrol the watch and ended with "
                "COULD_NOT_PROFILE (state error " + std::string(has(0) ? "0" : "1") + "; see " + logPath(kApp) + ")");
    } else if (host && host->droppedByHost()) {
        size_t answered = 0;
        // Adds 1 for each test with a status: two results among three started tests read "after 2
        // of 3 started tests had a result".
        for (const auto& t : host->tests())
            answered += t.status.has_value();
        problem("the service host dropped the connection after " + std::to_string(answered) + " of " +
                std::to_string(host->tests().size()) + " started tests had a result; the app ended with "
                "TESTING_FINAL_ERROR (state error 4)");
    } else if (host && host->endError()) {
        problem("the session ended with host error " + std::to_string(*host->endError()));
    } else {
        problem("the app's session ended with an error (state errors of " + std::string(DaemonState::kErrorDomain) +
                ": " + [&] {
                    // Joins the codes with commas, as in "2, 5"; with no code recorded the list
                    // stays empty.
                    std::string list;
                    for (auto c : stateErrors)
                        list += (list.empty() ? "" : ", ") + std::to_string(c);
                    return list;
                }() + ")");
    }
}

// Gathers what the processes left, picks outcome and exit code, adds the explanations, then writes
// and prints. The order matters: a problem known before the outcome is picked counts as an error,
// while the sentences on error end, time limit and missing results come after it. Added earlier,
// the missing results would turn "incomplete" into "ended with an error".
int SessionRunner::finish()
{
    std::string error;
    // Tells a report that was never written from one that cannot be read. After a failed start its
    // absence is expected and gives no problem.
    if (fs::exists(m_hostReportPath)) {
        m_report.host = HostReport::read(m_hostReportPath, &error);
        if (!m_report.host)
            problem("the service host's report cannot be read: " + error);
    } else if (!m_startFailed) {
        problem("the service host wrote no report");
    }
    // Read after the processes were stopped, so this is the last record they left.
    m_report.daemon = DaemonState::readLast();
    m_report.screenshots = SessionReport::listScreenshots(m_screenshots);
    for (const auto& p : m_report.processes)
        if (p.killed)
            problem(p.name + " did not stop within " + std::to_string(static_cast<int>(m_options.grace)) +
                    " s of SIGTERM and was killed");

    // A session is complete only when every test the host started has its result.
    std::vector<std::string> missing;
    if (m_report.host)
        missing = m_report.host->missingResults();
    // Either side is enough: the host may have seen an error that the daemon did not record, or
    // the other way round.
    bool endedWithError = (m_report.host && m_report.host->endError()) ||
                          (m_report.daemon && m_report.daemon->endedWithError());
    int rc = kExitSuccess;
    // The first match wins. A signal outranks the rest, since the stop it caused may itself leave
    // problems and missing results; failed starts, time limits and absent reports come next.
    if (int signal = m_signal.load()) {
        m_report.session.outcome = "interrupted";
        // 143 is 128 plus 15, the number of SIGTERM, as a shell reports it. Any other signal gives
        // the code for an interrupt.
        rc = signal == SIGTERM ? 143 : kExitInterrupted;
    } else if (m_startFailed || m_timedOut || !m_report.host) {
        m_report.session.outcome = "failed";
        rc = kExitFailure;
    } else if (!m_report.session.problems.empty() || endedWithError) {
        m_report.session.outcome = "ended with an error";
        rc = kExitFailure;
    } else if (!missing.empty()) {
        m_report.session.outcome = "incomplete";
        rc = kExitFailure;
    } else {
        m_report.session.outcome = "completed";
    }
    if (endedWithError)
        explainErrorEnd();
    if (m_timedOut)
        explainTimeLimit();
    // The texts are moved out, which is fine because `missing` was last needed for the outcome
    // above.
    for (auto& line : missing)
        problem(std::move(line));

    std::string reportPath = m_options.out + "/report.json";
    if (!m_report.write(reportPath, &error)) {
        std::fprintf(m_context.err, "orrin session: %s\n", error.c_str());
        // A report that cannot be written turns success into failure, but an earlier code such as
        // 143 is kept. The table and summary are still printed.
        rc = rc == kExitSuccess ? kExitFailure : rc;
    }

    // Stays empty without a host report; the lines below are printed all the same.
    ResultsTable table;
    if (m_report.host)
        for (const auto& t : m_report.host->tests())
            table.add({t.testId, t.status, t.duration, t.suite});
    std::fprintf(m_context.out, "\n%s\n%s\n", table.render().c_str(), table.summary().c_str());
    if (m_report.daemon)
        std::fprintf(m_context.out, "daemon: last phase %s, %zu suites in the history%s\n",
                     m_report.daemon->phaseName().c_str(), m_report.daemon->historyCount(),
                     m_report.daemon->errorCodes().empty() ? "" : ", with session errors");
    std::fprintf(m_context.out, "session %s\nreport %s\nscreenshots %s (%zu)\nlogs %s/logs\n",
                 m_report.session.outcome.c_str(), reportPath.c_str(), m_screenshots.c_str(),
                 m_report.screenshots.size(), m_options.out.c_str());
    // Printed after the summary and on the error stream, so redirecting the table does not hide
    // them. They include those added after the outcome was picked.
    for (const auto& p : m_report.session.problems)
        std::fprintf(m_context.err, "orrin session: %s\n", p.c_str());
    std::fflush(m_context.out);
    return rc;
}

}
