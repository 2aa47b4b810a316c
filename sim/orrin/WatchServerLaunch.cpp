/*
 * Builds watchd's command line from wearer scripts and starts it, waiting until its service
 * listens. arguments resolves and reads each named script first, so a bad one is reported before
 * any process exists. start then takes the finished list and returns the process only once it can
 * be reached.
 */
#include <sim/orrin/WatchServerLaunch.h>

#include <Core/Clock.h>
#include <sim/orrin/ServiceProbe.h>
#include <sim/watchd/WearerScriptReader.h>
#include <filesystem>

namespace orrin {

std::string WatchServerLaunch::resolve(const std::string& script, const ProjectPaths& paths)
{
    std::error_code ec;
    // A relative path that exists from the working directory wins and is returned as it stands.
    // Otherwise it is taken below the source directory, and whether it exists there is left for
    // the caller to find out.
    if (script.empty() || script[0] == '/' || std::filesystem::exists(script, ec))
        return script;
    return paths.sourceDirectory() + "/" + script;
}

std::optional<std::vector<std::string>> WatchServerLaunch::arguments(const std::map<int64_t, std::vector<std::string>>& byTest,
                                                                     const std::optional<std::string>& anyTest,
                                                                     const ProjectPaths& paths, std::string* error)
{
    std::vector<std::string> args;
    auto check = [&](const std::string& script) -> std::optional<std::string> {
        std::string path = resolve(script, paths);
        std::string why;
        // The script is read only to prove that it can be; the contents are dropped and just the
        // path is passed on.
        if (!watchd::WearerScriptReader::readFile(path, &why)) {
            if (error)
                *error = "wearer script " + why;
            return std::nullopt;
        }
        return path;
    };
    for (const auto& [id, scripts] : byTest)
        for (const auto& script : scripts) {
            // An empty script skips the check and is passed on as an empty value: test 42 with ""
            // and "/a" gives --wearer-for 42= and then --wearer-for 42=/a.
            auto path = script.empty() ? std::optional<std::string>("") : check(script);
            if (!path)
                return std::nullopt;
            args.push_back("--wearer-for");
            args.push_back(std::to_string(id) + "=" + *path);
        }
    if (anyTest) {
        auto path = check(*anyTest);
        if (!path)
            return std::nullopt;
        args.push_back("--wearer");
        args.push_back(*path);
    }
    return args;
}

ChildProcess* WatchServerLaunch::start(ProcessSupervisor& supervisor, const ProjectPaths& paths, const WatchSetup& watch,
                                       std::vector<std::string> arguments, const std::string& logPath, double timeout,
                                       std::string* error)
{
    ChildProcess* process = supervisor.start({WatchSetup::kWatchdProgram, paths.program(WatchSetup::kWatchdProgram),
                                              std::move(arguments), watch.environment(), logPath},
                                             error);
    if (!process)
        return nullptr;
    auto deadline = core::Deadline::after(timeout);
    // The service is probed before the deadline is looked at, so even a timeout of zero gets one
    // probe.
    while (!ServiceProbe::isListening(WatchSetup::kWatchdService)) {
        // Polling for an exit reports a watchd that dies early at once, instead of after the whole
        // timeout.
        if (auto exit = process->poll()) {
            if (error)
                *error = std::string("watchd ") + exit->description() + " before it served (see " + logPath + ")";
            return nullptr;
        }
        if (deadline.hasPassed()) {
            // The cast drops the fraction, so a timeout of 2.5 is reported as 2 s.
            if (error)
                *error = "watchd did not serve within " + std::to_string(static_cast<int>(timeout)) + " s (see " +
                         logPath + ")";
            return nullptr;
        }
        supervisor.pause(0.02);
    }
    return process;
}

}
