// sim/orrin/SessionRunner.h
#pragma once
#include <sim/orrin/Command.h>
#include <sim/orrin/ProcessSupervisor.h>
#include <sim/orrin/SessionReport.h>
#include <sim/orrin/WatchSetup.h>
#include <atomic>
#include <optional>
#include <string>
#include <vector>

namespace orrin {

// One whole session on a simulated watch:
//   seed the root -> start watchd (with the scenario's wearer scripts) -> start checkwelld, wait until it listens -> start servicehost with the scenario, wait
//   until it listens -> start Checkwell (screenshots on) -> follow until the service host has ended the
//   session (or the app ended it with an error) -> let the app's last state reach the daemon -> stop
//   everything (also on Ctrl-C) -> report.
class SessionRunner {
public:
    struct Options {
        std::optional<std::string> device;   // name or path; absent: the default watch
        std::string scenario;                // resolved path
        std::string root;                    // folder to make or reuse
        std::string out;                     // folder for report.json, screenshots/ and logs/
        double timeLimit = 900;              // seconds the whole session may take
        double startTimeout = 20;            // seconds a service may take to listen
        double enrollTimeout = 30;           // seconds the host waits for the app to enrol
        double grace = 5;                    // seconds each process has to end after SIGTERM
    };

    // The programs a session starts, by file name in the build's program folder.
    static constexpr const char* kDaemon = "checkwelld";
    static constexpr const char* kServiceHost = "servicehost";
    static constexpr const char* kApp = "Checkwell";

    SessionRunner(Options options, CommandContext& context);

    // The exit code of `orrin session`; prints progress, the table and the summary.
    int run();

private:
    int prepare();
    bool startService(const std::string& program, const std::string& service, std::vector<std::string> arguments);
    bool startApp();
    void follow();
    void awaitFinalState();
    // How the running app blocks the session, as a problem line's part ("Checkwell is stopped and did not answer
    // the host's queryAvailableTests within 30 s (see ...)"), from its process state and the host's report;
    // empty when nothing shows it.
    std::string appBlockage(ChildProcess& app) const;
    // The number of the app's picture its screen last came to rest on (-1: none yet).
    int appRestMark() const;
    int finish();
    // One sentence on why the session ended with an error, from the host's report and the daemon's state.
    void explainErrorEnd();
    // One sentence on what was running when the time limit ran out.
    void explainTimeLimit();

    bool stopRequested() const { return m_signal.load() != 0; }
    void problem(const std::string& text);
    std::string logPath(const std::string& program) const;
    ChildProcess* child(const std::string& name) const;

    Options m_options;
    CommandContext& m_context;
    std::optional<WatchSetup> m_watch;
    ProcessSupervisor m_supervisor;
    SessionReport m_report;
    std::string m_hostReportPath;
    std::string m_screenshots;
    std::vector<std::string> m_watchdArguments;
    std::atomic<int> m_signal{0};
    bool m_startFailed = false;
    bool m_timedOut = false;
    std::string m_blockedAtTimeLimit;   // how the app blocked the session when the time ran out, if it showed
};

}
