/*
 * Turns the command line of `orrin session` into the options of a SessionRunner and returns that
 * runner's exit code as its own. Names and numbers are checked before the runner is made, so a bad
 * argument ends the command before any program is started. Folders that were not given are derived
 * here: out from the build folder and the time, root from out.
 */
#include <sim/orrin/SessionCommand.h>

#include <Core/Clock.h>
#include <Core/Date.h>
#include <sim/orrin/SessionRunner.h>
#include <charconv>
#include <ctime>
#include <filesystem>

namespace orrin {

namespace {

// Takes the text only when all of it is a number above 0 and at most 86400 (one day). For "90s"
// the parse stops at the "s", short of the end, and the text is refused.
std::optional<double> parseSeconds(const std::string& text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0) so that "nan", which from_chars accepts, is refused too: every
    // comparison with it is false. "inf" fails the upper bound.
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 86400)
        return std::nullopt;
    return value;
}

// "<build>/sessions/<local date and time>": beside the program folder, so a run leaves nothing in the sources.
std::string defaultOutFolder(const ProjectPaths& paths)
{
    // The stamp is in local time and counts whole seconds, so two runs begun within the same
    // second get the same folder name.
    std::time_t now = static_cast<std::time_t>(core::Clock::current()->now());
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    auto build = std::filesystem::path(paths.binDirectory()).parent_path();
    return (build / "sessions" / stamp).string();
}

}

std::string SessionCommand::description() const
{
    return "Runs a whole diagnostics session on a simulated watch: seeds the watch root from the device\n"
           "profile (general log, crash reports, preferences), starts the daemon (checkwelld) and the service\n"
           "host (servicehost) playing the scenario, launches the Checkwell app and follows the session with a\n"
           "progress line, then prints a table of every test the host started (identifier, what it checks, status\n"
           "code and meaning, duration) and a summary.\n"
           "The out folder (default <build>/sessions/<date-time>) gets report.json (the service host's report, the\n"
           "daemon's last state and how each process ended), screenshots/ (a picture of each screen state) and\n"
           "logs/ (each program's output). The root defaults to <out>/root.\n"
           "Exit code 0 when the session ran to its end, whatever the tests found; 1 when it could not (a program\n"
           "did not start, the session ended with an error); 2 for a bad command line; 130 after Ctrl-C. Every\n"
           "program started is stopped before the command ends, Ctrl-C included.\n";
}

ArgumentParser SessionCommand::parser() const
{
    return ArgumentParser({{"device", "PROFILE", "device profile name or file (default watch-regular)"},
                           {"scenario", "FILE", "scenario name or file (default: default)"},
                           {"root", "DIR", "watch root folder to make or reuse (default <out>/root)"},
                           {"out", "DIR", "folder for report.json, screenshots/ and logs/"},
                           {"time-limit", "SECONDS", "how long the whole session may take (default 900)"}},
                          0, 0);
}

int SessionCommand::run(const ParsedArguments& arguments, CommandContext& context)
{
    SessionRunner::Options options;
    options.device = arguments.value("device");
    std::string error;
    if (auto scenario = arguments.value("scenario")) {
        auto resolved = context.paths.resolveScenario(*scenario, &error);
        // A scenario named on the command line that does not resolve is a usage error; the missing
        // default below is a plain failure, since nothing was typed wrong.
        if (!resolved)
            return usageError(context, error);
        options.scenario = *resolved;
    } else {
        options.scenario = context.paths.defaultScenario();
        if (!std::filesystem::is_regular_file(options.scenario))
            return failure(context, "no default scenario at " + options.scenario);
    }
    if (options.device) {
        // Resolved only to refuse a bad profile early. The path is dropped, and the runner gets
        // the profile as it was typed.
        if (!context.paths.resolveDevice(*options.device, &error))
            return usageError(context, error);
    }
    // Without the option, the runner's own default limit stays in place.
    if (auto text = arguments.value("time-limit")) {
        auto seconds = parseSeconds(*text);
        if (!seconds)
            return usageError(context, "bad --time-limit " + *text + " (expected seconds, more than 0)");
        options.timeLimit = *seconds;
    }
    // Comes before root, whose default lies inside it: `--out /tmp/x` alone gives the root
    // /tmp/x/root.
    options.out = arguments.value("out").value_or(defaultOutFolder(context.paths));
    options.root = arguments.value("root").value_or(options.out + "/root");
    SessionRunner runner(std::move(options), context);
    return runner.run();
}

}
