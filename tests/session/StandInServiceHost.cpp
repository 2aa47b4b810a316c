// A small stand-in for the service host, for the session tests while the simulated one is not in the build:
// it plays a scenario of suites of tests over the service toolkit's wire and writes a report after every
// event. Built under the name "servicehost" (the app trusts only that program) in a folder of its own.
//   servicehost --scenario FILE --report FILE
// Scenario: {"components": [...], "settings": {...}, "suites": [{"name", "description", "tests": [{"id",
// "parameters"}]}], "dropAfterResults": N (close the connection after N results), "endError": code or null}
#include <Connection/Connection.h>
#include <Connection/Listener.h>
#include <Core/Clock.h>
#include <Core/Json.h>
#include <Core/Semaphore.h>
#include <Core/WatchFileSystem.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Listens for the app, waits until one client enrols, then plays the scenario against it and
// mirrors the progress into a JSON report. Incoming calls reach handle(), which stores what they
// bring under m_mutex and signals one of two semaphores; run() and play() move forward on the main
// thread and sleep on those semaphores. Each startTest waits for its result before the next one
// goes out. Changes made through set(), addTest() or recordResult() rewrite the whole report, so a
// reader can follow a session that is still running.
constexpr double kCallTimeout = 30;
constexpr double kResultTimeout = 120;

class StandInHost {
public:
    StandInHost(core::Dictionary scenario, std::string reportPath, double enrollTimeout)
        : m_scenario(std::move(scenario)), m_reportPath(std::move(reportPath)), m_enrollTimeout(enrollTimeout)
    {
    }

    // The returned value becomes the exit code: 1 when listening fails or no app enrols in time, 0
    // once play() returns. That 0 also covers a dropped connection or a lost app; the report's
    // endCode and endReason tell those apart.
    int run()
    {
        core::ErrorPtr error;
        m_listener = ipc::Listener::create("com.tamber.servicehost", ipc::PeerRequirement::sameUser(), &error);
        if (!m_listener) {
            std::fprintf(stderr, "servicehost: %s\n", error ? error->description().c_str() : "cannot listen");
            return 1;
        }
        m_listener->setNewConnectionHandler([this](std::shared_ptr<ipc::Connection> c) { return adopt(c); });
        m_listener->resume();
        std::printf("ready\n");
        std::fflush(stdout);
        writeReport();
        if (!m_enrolled->wait(core::Deadline::after(m_enrollTimeout)))
            return fail("the app never enrolled");
        play();
        writeReport();
        std::printf("done\n");
        std::fflush(stdout);
        m_listener->invalidate();
        return 0;
    }

private:
    // Every client is served; the one that enrols is the session's app (the app also asks for its texts on a
    // connection of their own).
    bool adopt(const std::shared_ptr<ipc::Connection>& connection)
    {
        // The connection stores this handler, so a shared pointer captured here would make it own
        // itself and never be freed.
        std::weak_ptr<ipc::Connection> weak = connection;
        connection->setExportedHandler([this, weak](const std::string& op, const core::Array& args,
                                                    ipc::Connection::Reply reply) { handle(weak.lock(), op, args, reply); });
        // A lost connection sends no result; this signal wakes awaitResult() and the closing loop
        // of play() so they look at connection() again instead of sleeping out their time.
        connection->setInvalidationHandler([this](core::ErrorPtr) { m_resultArrived->signal(); });
        std::lock_guard lock(m_mutex);
        m_clients.push_back(connection);
        connection->resume();
        return true;
    }

    void handle(const std::shared_ptr<ipc::Connection>& from, const std::string& op, const core::Array& args,
                const ipc::Connection::Reply& reply)
    {
        if (op == "localizedStrings") {
            if (reply)
                reply(core::Array{core::Dictionary{{"SKIP_SUITE", "Skip %@?"}, {"SKIP", "Skip"}, {"CANCEL", "Cancel"}}});
        } else if (op == "enroll") {
            {
                std::lock_guard lock(m_mutex);
                // The first client to enrol stays the app for the host's whole life, even after
                // its connection ends; a later one gets false and -1000.
                if (m_app) {
                    if (reply)
                        reply(core::Array{false, -1000});
                    return;
                }
                m_app = from;
            }
            if (reply)
                reply(core::Array{true});
            set("serialNumber", args.empty() ? core::Value() : args[0]);
            set("enrolled", true);
            // Signalled last, so the serial number is in the report before play() starts writing
            // to it.
            m_enrolled->signal();
        } else if (op == "sendTestResult" && args.size() >= 5) {
            // m_lastResult is a single slot: a newer result replaces one that nobody took. A
            // sendTestResult with fewer than five arguments falls through to the last branch,
            // where just its name is kept.
            std::lock_guard lock(m_mutex);
            m_lastResult = core::Dictionary{{"testId", args[0]}, {"statusCode", args[1]}, {"duration", args[2]},
                                            {"data", args[3]}, {"files", args[4]}};
            m_resultArrived->signal();
        } else if (op == "requestAsset") {
            if (reply)
                reply(core::Array{core::Value(), -1});
        } else {
            std::lock_guard lock(m_mutex);
            m_appCalls.append(op);
        }
    }

    // Gives nullopt when the app is gone or stays silent for kCallTimeout, and an empty array at
    // once when no reply is wanted. A real reply can be empty too, so callers test empty() before
    // they read element 0.
    std::optional<core::Array> call(const std::string& op, core::Array args, bool wantReply)
    {
        auto app = connection();
        if (!app)
            return std::nullopt;
        if (!wantReply) {
            app->call(op, std::move(args));
            return core::Array{};
        }
        auto done = core::Semaphore::create();
        std::optional<core::Array> answer;
        app->call(op, std::move(args), [&answer, done](std::optional<core::Array> reply, core::ErrorPtr) {
            answer = std::move(reply);
            done->signal();
        });
        if (!done->wait(core::Deadline::after(kCallTimeout)))
            return std::nullopt;
        return answer;
    }

    // Null before enrolment and once the app's connection is invalid, so it doubles as the test
    // for a living app.
    std::shared_ptr<ipc::Connection> connection()
    {
        std::lock_guard lock(m_mutex);
        return m_app && m_app->isValid() ? m_app : nullptr;
    }

    const core::Value* scenario(const char* key) const { return m_scenario.find(key); }

    void play()
    {
        const core::Value* components = scenario("components");
        auto profile = call("queryProperties", core::Array{components ? *components : core::Value(core::Array{})}, true);
        set("profile", profile && !profile->empty() ? (*profile)[0] : core::Value());
        auto available = call("queryAvailableTests", core::Array{}, true);
        set("availableTests", available && !available->empty() ? (*available)[0] : core::Value());
        if (const core::Value* settings = scenario("settings")) {
            auto answer = call("didUpdateSettings", core::Array{*settings}, true);
            set("settings", *settings);
            set("settingsAnswer", answer && !answer->empty() ? (*answer)[0] : core::Value());
        }
        call("didStart", {}, false);
        // -1 stands for no drop. With dropAfterResults 2 the connection closes once the second
        // result is recorded; with 0 it closes after the first test, whether or not that gave a
        // result.
        int64_t dropAfter = -1;
        if (const core::Value* d = scenario("dropAfterResults"); d && d->ifInteger())
            dropAfter = *d->ifInteger();
        int64_t results = 0;
        const core::Value* suites = scenario("suites");
        for (const auto& suiteValue : suites && suites->ifArray() ? *suites->ifArray() : core::Array()) {
            const core::Dictionary* suite = suiteValue.ifDictionary();
            if (!suite)
                continue;
            std::string name = suite->get("name").value_or(core::Value("")).stringValue();
            std::string description = suite->get("description").value_or(core::Value("")).stringValue();
            call("didStartTestSuite", core::Array{name, description}, false);
            const core::Value* tests = suite->find("tests");
            size_t count = tests && tests->ifArray() ? tests->ifArray()->size() : 0;
            size_t index = 0;
            for (const auto& testValue : count ? *tests->ifArray() : core::Array()) {
                const core::Dictionary* test = testValue.ifDictionary();
                if (!test)
                    continue;
                core::Value id = test->get("id").value_or(core::Value());
                core::Value parameters = test->get("parameters").value_or(core::Value(core::Dictionary()));
                // Recorded before startTest goes out, so the report names the test even if the app
                // dies on it.
                size_t entry = addTest(id, name, parameters);
                call("startTest", core::Array{id, parameters}, false);
                auto result = awaitResult(id);
                recordResult(entry, result);
                if (result)
                    ++results;
                if (!connection())
                    return endWith(-1002, "the app went away");
                if (dropAfter >= 0 && results >= dropAfter) {
                    if (auto app = connection())
                        app->invalidate();
                    return endWith(-1002, "the service host dropped the connection");
                }
                // The share of the suite that is done: with four tests the app gets 0.25, 0.5,
                // 0.75 and 1. Incrementing first makes the finished test count.
                call("didUpdateTestSuiteProgress", core::Array{static_cast<double>(++index) / count}, false);
            }
            call("didCompleteTestSuite", core::Array{name, description}, false);
        }
        const core::Value* endError = scenario("endError");
        core::Value code = endError && endError->ifInteger() ? *endError : core::Value();
        call("didEndWithError", core::Array{code}, false);
        set("endCode", code);
        set("endedBy", "host");
        // The app closes its side once it took the end; leaving earlier would read as a lost host.
        auto deadline = core::Deadline::after(10);
        while (connection() && !deadline.hasPassed())
            m_resultArrived->wait(core::Deadline::after(0.05));
    }

    // Writes the end into the report and sends the app nothing. endReason appears just on this
    // path, so a session ended by didEndWithError has an endCode without a reason.
    void endWith(int64_t code, const std::string& why)
    {
        set("endCode", code);
        set("endReason", why);
        set("endedBy", "host");
    }

    // Takes the result for id out of the slot, or gives nullopt when the app is gone or the time
    // is up. Invalidations raise the same signal as results, so each wake-up checks the slot
    // again, against one deadline for the whole wait.
    std::optional<core::Dictionary> awaitResult(const core::Value& id)
    {
        auto deadline = core::Deadline::after(kResultTimeout);
        for (;;) {
            {
                std::lock_guard lock(m_mutex);
                // The slot is read before the connection is checked, so a result sent right before
                // a disconnect is still found.
                if (m_lastResult && m_lastResult->get("testId") == id) {
                    auto r = m_lastResult;
                    // Emptying the slot matters when the same id runs again in a later suite: the
                    // old result would otherwise be taken for the new one at once.
                    m_lastResult.reset();
                    return r;
                }
            }
            if (!connection() || !m_resultArrived->wait(deadline))
                return std::nullopt;
        }
    }

    size_t addTest(const core::Value& id, const std::string& suite, const core::Value& parameters)
    {
        std::lock_guard lock(m_mutex);
        m_started.append(core::Dictionary{{"testId", id}, {"suite", suite}, {"parameters", parameters}});
        writeReportLocked();
        return m_started.size() - 1;
    }

    void recordResult(size_t, const std::optional<core::Dictionary>& result)
    {
        std::lock_guard lock(m_mutex);
        if (result)
            m_results.append(*result);
        writeReportLocked();
    }

    void set(const std::string& key, core::Value value)
    {
        std::lock_guard lock(m_mutex);
        m_report.set(key, std::move(value));
        writeReportLocked();
    }

    void writeReport()
    {
        std::lock_guard lock(m_mutex);
        writeReportLocked();
    }

    // The caller holds m_mutex. The lists are merged into a copy, and m_report itself keeps just
    // the keys given to set().
    void writeReportLocked()
    {
        core::MutableDictionary report(m_report.build());
        report.set("started", m_started.build());
        report.set("results", m_results.build());
        report.set("appCalls", m_appCalls.build());
        core::WatchFileSystem::writeHostFileAtomically(m_reportPath, core::Json::write(report.build(), {.pretty = true}));
    }

    int fail(const std::string& why)
    {
        std::fprintf(stderr, "servicehost: %s\n", why.c_str());
        endWith(-1002, why);
        return 1;
    }

    core::Dictionary m_scenario;
    std::string m_reportPath;
    double m_enrollTimeout;
    std::shared_ptr<ipc::Listener> m_listener;
    // Guards m_app, m_clients, m_lastResult and the four report builders, which the connection
    // handlers and the main thread share. It is not recursive: set(), writeReport() and
    // connection() take it themselves and must not be called with it held.
    std::mutex m_mutex;
    std::shared_ptr<ipc::Connection> m_app;
    // Owns the connections, since their handlers hold them weakly; entries stay until the host is
    // destroyed.
    std::vector<std::shared_ptr<ipc::Connection>> m_clients;
    std::shared_ptr<core::Semaphore> m_enrolled = core::Semaphore::create();
    std::shared_ptr<core::Semaphore> m_resultArrived = core::Semaphore::create();
    std::optional<core::Dictionary> m_lastResult;
    core::MutableDictionary m_report;
    core::MutableArray m_started;
    core::MutableArray m_results;
    core::MutableArray m_appCalls;
};

}

int main(int argc, char** argv)
{
    std::string scenarioPath, reportPath;
    double enrollTimeout = 60;
    // Options come in pairs: an unknown one is skipped with its value, and a last one without a
    // value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--scenario") == 0)
            scenarioPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--report") == 0)
            reportPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--enroll-timeout") == 0)
            enrollTimeout = std::atof(argv[i + 1]);
    }
    if (scenarioPath.empty() || reportPath.empty()) {
        std::fprintf(stderr, "usage: servicehost --scenario FILE --report FILE\n");
        return 2;
    }
    std::ifstream in(scenarioPath);
    std::ostringstream text;
    text << in.rdbuf();
    core::ErrorPtr error;
    core::Value scenario = core::Json::parse(text.str(), &error);
    if (error || !scenario.ifDictionary()) {
        std::fprintf(stderr, "servicehost: %s: %s\n", scenarioPath.c_str(), error ? error->description().c_str() : "not an object");
        return 2;
    }
    // atof gives 0 for text that is not a number, so "abc", 0 and negative values all fall back to
    // 60 seconds, while 2.5 is kept.
    StandInHost host(*scenario.ifDictionary(), reportPath, enrollTimeout > 0 ? enrollTimeout : 60);
    return host.run();
}
