/*
 * Plays a glance session on a simulated watch: checks the arguments, prepares the watch and the
 * out folder, then runs watchd and the shell as child processes and prints a digest of the record
 * the shell wrote. The order matters: bad arguments are refused before any folder is made, the
 * shell starts only once watchd's socket exists, and both children are stopped before the record
 * is read. Each child gets its own log file, which the failure messages point to.
 */
#include <Core/Clock.h>
#include <Core/Json.h>
#include <Connection/Connection.h>
#include <Core/WatchFileSystem.h>
#include <sim/orrin/ChildProcess.h>
#include <sim/orrin/GlanceCommand.h>
#include <sim/orrin/ProcessSupervisor.h>
#include <sim/orrin/RunFolders.h>
#include <sim/orrin/SignalWatcher.h>
#include <sim/orrin/WatchSetup.h>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orrin {

std::string GlanceCommand::description() const
{
    return "orrin glance quicksettings | battery: starts the watch's system server (watchd) and the shell\n"
           "(shellhost) on a simulated watch with the build's bundles, and the shell plays the wearer\n"
           "script (--wearer FILE, see sim/wearers/README.md; without one the glance is shown at once and the\n"
           "shell stops after 2 seconds). The out folder (default <build>/glances/<date-time>) gets\n"
           "screenshots/ (a picture of each screen state), logs/ and glance.json: the settings before and after,\n"
           "the system-wide posts, statistics, companion syncs, pings, route picks, lock, navigation, recordings\n"
           "and the glance's appearances. `battery` shows the glance, presses its battery button and writes\n"
           "battery.json instead: the same record with the battery alert's activations and screens (the texts\n"
           "shown, the accessory row's among them), the power-reserve confirmations and the power reserve.\n"
           "Exit code 0 when the shell ran the script to its end.\n";
}

ArgumentParser GlanceCommand::parser() const
{
    // The closing 1, 1 asks for exactly one positional argument, the glance's name, so `run` reads
    // positionals[0] without checking that it is there.
    return ArgumentParser({{"device", "PROFILE", "device profile name or file (default watch-regular)"},
                           {"wearer", "FILE", "the wearer script to play"},
                           {"out", "DIR", "folder for glance.json, screenshots/ and logs/"},
                           {"root", "DIR", "watch root folder to make or reuse"},
                           {"time-limit", "SECONDS", "how long the shell may run (default 120)"}},
                          1, 1);
}

int GlanceCommand::run(const ParsedArguments& arguments, CommandContext& context)
{
    const bool battery = arguments.positionals[0] == "battery";
    if (arguments.positionals[0] != "quicksettings" && !battery)
        return usageError(context, "unknown glance " + arguments.positionals[0] + " (expected quicksettings or battery)");
    double timeLimit = 120;
    if (auto text = arguments.value("time-limit")) {
        auto parsed = RunFolders::parseSeconds(*text);
        if (!parsed)
            return usageError(context, "bad --time-limit " + *text + " (expected seconds, more than 0, at most 3600)");
        timeLimit = *parsed;
    }
    std::optional<std::string> wearer;
    if (auto file = arguments.value("wearer")) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(*file, ec))
            return usageError(context, "no wearer script " + *file);
        // Made absolute so that the path handed to the shell does not depend on a working folder.
        wearer = std::filesystem::absolute(*file, ec).string();
    }
    std::string error;
    auto rootFolder = WatchSetup::chooseRoot(arguments.value("root"), "orrin-glance", &error);
    if (!rootFolder)
        return failure(context, error);
    WatchSetup::Failure kind = WatchSetup::Failure::None;
    auto watch = WatchSetup::prepare(context.paths, arguments.value("device"), *rootFolder, &error, &kind);
    // The kind decides the exit code: a mistake in what the user gave ends with 2, any other
    // trouble in the setup with 1.
    if (!watch)
        return kind == WatchSetup::Failure::Usage ? usageError(context, error) : failure(context, error);
    watch->apply();

    std::string folderError;
    auto folders = RunFolders::prepareOut(
        arguments.value("out").value_or(RunFolders::defaultOutFolder(context.paths, "glances")), &folderError);
    if (!folders)
        return failure(context, folderError);
    const std::string out = folders->out, screenshots = folders->screenshots, logs = folders->logs;
    std::error_code ec;
    const std::string record = out + (battery ? "/battery.json" : "/glance.json");
    // A reused out folder may still hold the record of an earlier run. Left there, it would be
    // reported as this run's result if the shell wrote none. A file that does not exist is no
    // error here.
    std::filesystem::remove(record, ec);

    auto environment = watch->environment();
    environment["ORRIN_SCREENSHOTS"] = screenshots;
    // The bundles folder lies beside the bin folder: build/bin gives build/bundles.
    environment["ORRIN_BUNDLES_DIR"] =
        (std::filesystem::path(context.paths.binDirectory()).parent_path() / "bundles").string();
    std::vector<std::string> shellArguments = {"--record", record};
    if (wearer) {
        shellArguments.push_back("--wearer");
        shellArguments.push_back(*wearer);
    }
    // A script decides by itself when the glance appears, so `quicksettings --wearer FILE` passes
    // no flag here. The battery run needs the glance on screen before its button can be pressed,
    // so it asks for it with a script too.
    if (!wearer || battery)
        shellArguments.push_back("--show-glance");
    if (battery)
        shellArguments.push_back("--press-battery");

    std::fprintf(context.out, "watch %s, root %s\nwearer %s\n", watch->deviceName().c_str(), watch->root().c_str(),
                 wearer ? wearer->c_str() : "(none: the glance shown for 2 seconds)");
    // When the output goes to a pipe or a file it is buffered, and without the flush these lines
    // would only show up after the whole run.
    std::fflush(context.out);

    ProcessSupervisor supervisor;
    // The first signal only wakes the supervisor, so that the loop below sees it and goes on to
    // the ordinary stop; a second one asks for haste. The watcher is declared after the supervisor
    // and so destroyed before it, which keeps the captured reference valid for as long as the
    // callback exists.
    SignalWatcher signals([&supervisor](int, int count) {
        if (count > 1)
            supervisor.hurry();
        supervisor.wake();
    });
    // The watch's system server first: the shell's settings, posts and wearer steps go through it.
    const std::string service = "com.tamber.watchd";
    auto* server = supervisor.start({"watchd", context.paths.program("watchd"), {"--service", service}, environment,
                                     logs + "/watchd.log"},
                                    &error);
    if (!server)
        return failure(context, error);
    core::ErrorPtr socketError;
    auto socket = ipc::Connection::socketPathForService(service, &socketError);
    // Waits for the socket at most 100 times 0.05 s, about 5 seconds, and gives up early when
    // watchd has ended. Without a socket path the loop is skipped and the check below reports the
    // failure.
    for (int i = 0; i < 100 && socket && !std::filesystem::exists(*socket, ec) && !server->poll(); ++i)
        supervisor.pause(0.05);
    if (!socket || !std::filesystem::exists(*socket, ec))
        return failure(context, "watchd did not start (see " + logs + "/watchd.log)");
    // Set only now because it is meant for the shell; watchd was launched with its own copy of the
    // environment, without this entry.
    environment["ORRIN_WATCHD"] = service;
    auto* shell = supervisor.start({"shellhost", context.paths.program("shellhost"), shellArguments, environment,
                                    logs + "/shellhost.log"},
                                   &error);
    if (!shell)
        return failure(context, error);
    // The time limit applies to a scripted run only; without a script the shell gets 2 seconds.
    // The monotonic clock keeps the deadline in place when the system time is changed.
    double deadline = core::Clock::current()->monotonic() + (wearer ? timeLimit : 2.0);
    while (!shell->poll() && !signals.firstSignal() && core::Clock::current()->monotonic() < deadline)
        supervisor.pause(0.1);
    // Must be read before `stopAll`, after which a shell that was stopped would look the same as
    // one that finished on its own.
    bool endedByItself = shell->hasEnded();
    auto stopped = supervisor.stopAll(3.0);

    // An interruption is answered before the record is looked at, since a shell stopped early may
    // have left none. The codes are 128 plus the signal number: 130 for SIGINT (2), 143 for
    // SIGTERM (15).
    if (signals.firstSignal()) {
        std::fprintf(context.err, "orrin glance: interrupted\n");
        return signals.firstSignal() == SIGTERM ? 143 : kExitInterrupted;
    }
    std::ifstream in(record);
    if (!in)
        return failure(context, "the shell wrote no record (see " + logs + "/shellhost.log)");
    std::stringstream text;
    text << in.rdbuf();
    core::ErrorPtr parseError;
    core::Value report = core::Json::parse(text.str(), &parseError);
    const core::Dictionary* dict = report.ifDictionary();
    if (!dict)
        return failure(context, "the shell's record " + record + " is not readable");
    // A key the record lacks prints as "-", so the digest keeps its lines in any case.
    auto show = [&](const char* key) {
        auto value = dict->find(key);
        return value ? core::Json::write(*value) : std::string("-");
    };
    std::fprintf(context.out, "before  %s\nafter   %s\nglance  %s\nwearer  %s\n", show("before").c_str(),
                 show("after").c_str(), show("glance").c_str(), show("wearer").c_str());
    if (battery)
        std::fprintf(context.out, "battery %s\n", show("battery").c_str());
    std::fprintf(context.out, "record  %s\nscreenshots %s (%zu)\n", record.c_str(), screenshots.c_str(),
                 RunFolders::countPictures(screenshots));
    // Checked last, so the digest of an unfinished script is still printed. Without a script the
    // stop after 2 seconds is the normal end and no failure.
    if (wearer && !endedByItself)
        return failure(context, "the shell did not finish the wearer script within " + std::to_string(int(timeLimit)) + " s");
    return kExitSuccess;
}

}
