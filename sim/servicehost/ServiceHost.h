// sim/servicehost/ServiceHost.h
#pragma once
#include <Connection/Connection.h>
#include <Connection/Listener.h>
#include <Core/Condition.h>
#include <Core/Error.h>
#include <Core/Value.h>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <sim/servicehost/Scenario.h>

// The stand-in service host: serves "com.tamber.servicehost", waits for an app to enrol, plays its scenario
// against that app's session and records everything the app answered: the profile, the available tests,
// the settings, each test result with its status, duration, data and files (copied beside the report), the
// assets it asked for, its idles and how the session ended. `writeReport` saves that record as JSON.
// When the app leaves a query or an awaited result unanswered past its time-out, the first such wait is kept as
// "unanswered": {"operation", "seconds"[, "testId"]} (null while the app answered everything), so that whoever
// reads the report can name the app as the one that stopped.
class ServiceHost : public std::enable_shared_from_this<ServiceHost> {
public:
    static constexpr double kDefaultReplyTimeout = 30;    // seconds (real time) for a query's answer
    static constexpr double kDefaultResultTimeout = 120;  // seconds for a test result
    static constexpr double kEndLinger = 15;              // seconds the app has to close after the end
    static constexpr int64_t kMaxCopiedFileBytes = 64ll << 20;   // larger result files are not copied

    static std::shared_ptr<ServiceHost> create(Scenario scenario, std::string reportPath, core::ErrorPtr* error);
    void resume();
    void stop();
    // Asks a running `play` to give up where it waits (a signal to stop); the report then says so.
    void requestStop();

    // Waits for an app to enrol, then runs every step; answers whether all of them ran as asked.
    bool play(double enrollTimeout = 60);
    bool writeReport(core::ErrorPtr* error);
    core::Dictionary report() const;

    ServiceHost(Scenario scenario, std::string reportPath);

    // A call from the enrolled app's session (enrolment itself comes through the connection). Public so that
    // the handling, with its copies of result files, can be driven without a socket.
    void handleAppCall(const std::string& op, const core::Array& args, ipc::Connection::Reply reply);

private:
    struct Result {
        core::Value testId;
        core::Dictionary record;
    };

    bool accept(const std::shared_ptr<ipc::Connection>& connection);
    void handleCall(const std::shared_ptr<ipc::Connection>& from, const std::string& op, const core::Array& args,
                    ipc::Connection::Reply reply);
    bool runStep(const Scenario::Step& step);
    std::optional<core::Array> ask(const std::string& op, core::Array args, double timeout);
    void tell(const std::string& op, core::Array args);
    size_t resultCount(const core::Value& testId) const;   // under the lock
    size_t seenResults(const core::Value& testId) const;
    // Waits until the test has more than `seen` results.
    bool waitForResult(const core::Value& testId, size_t seen, double timeout);
    void waitedInVain(core::Dictionary what);   // not under the lock
    core::Array copyFiles(int64_t testId, const core::Array& files);
    static bool copyDescriptor(int from, const std::filesystem::path& target);
    void note(std::string event);
    bool interrupted() const;   // under the lock: the app went away or a stop was requested
    void awaitAppClosing(double timeout);
    std::shared_ptr<ipc::Connection> app() const;

    const Scenario m_scenario;
    const std::string m_reportPath;
    std::shared_ptr<ipc::Listener> m_listener;

    std::shared_ptr<core::Condition> m_condition = core::Condition::create();   // its mutex guards the rest
    std::vector<std::shared_ptr<ipc::Connection>> m_connections;
    std::shared_ptr<ipc::Connection> m_app;
    std::optional<std::string> m_serialNumber;
    bool m_appGone = false;
    bool m_stopRequested = false;
    std::mutex m_reportMutex;   // one report write at a time, each of the latest record
    int m_refusedEnrollments = 0;
    std::map<std::string, size_t> m_resultsSeen;   // per test: results the scenario has waited for
    std::optional<std::string> m_endedBy;
    core::Value m_endCode;
    core::Value m_unanswered;   // the first wait the app left unanswered, or null
    std::vector<std::string> m_events;
    std::optional<core::Value> m_profile;
    core::MutableArray m_profileQueries;
    std::optional<core::Value> m_availableTests;
    std::optional<core::Value> m_settings;
    std::vector<Result> m_results;
    core::Value m_currentSuite;            // the name of the suite started last, or null
    core::MutableArray m_started;          // the tests started: testId and suite
    core::MutableArray m_assetRequests;
    int m_idles = 0;
    size_t m_fileCount = 0;
};
