/*
 * Runs one migration on a simulated watch and writes down how it went. The options are checked and
 * the watch is set up first; then watchd, movarad and Transito are started in that order, a
 * notification sets off the wearer's script, and the run waits for Transito's end, a signal or a
 * deadline. Only when the programs are stopped are the pairing files and the stop results gathered
 * into migrate.json. A ProcessSupervisor owns the programs, so a return halfway through still
 * stops what was started.
 */
#include <sim/orrin/MigrateCommand.h>

#include <Core/Clock.h>
#include <Core/Json.h>
#include <Core/WatchFileSystem.h>
#include <System/DistributedNotificationCenter.h>
#include <System/SystemChannel.h>
#include <System/WearerDispatch.h>
#include <sim/orrin/ChildProcess.h>
#include <sim/orrin/ProcessSupervisor.h>
#include <sim/orrin/RunFolders.h>
#include <sim/orrin/SignalWatcher.h>
#include <sim/orrin/WatchSetup.h>
#include <sim/orrin/WatchServerLaunch.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace orrin {

namespace {

// A file that cannot be read gives an empty value instead of an error, so a migration that never
// got as far as writing it still yields a record.
core::Value watchFileJson(const char* path)
{
    auto text = core::WatchFileSystem::readFile(path, nullptr, 1 << 20);
    return text ? core::Json::parse(*text, nullptr) : core::Value();
}

}

std::string MigrateCommand::description() const
{
    return "Starts the system server (watchd), the migration service (movarad, ending after\n"
           "--migration-seconds, default 30) and Transito on a simulated watch; watchd plays the wearer script\n"
           "(--wearer FILE, see sim/wearers/README.md) from Transito's start. The run stops when Transito ends or\n"
           "5 seconds after the migration's end. The out folder (default <build>/migrations/<date-time>) gets screenshots/ (a picture of each\n"
           "screen state), logs/ and migrate.json: the paired-device registry's requests, the erase record, the\n"
           "pairing record and how Transito ended. Exit code 0 when the run went through.\n";
}

ArgumentParser MigrateCommand::parser() const
{
    return ArgumentParser({{"device", "PROFILE", "device profile name or file (default watch-regular)"},
                           {"wearer", "FILE", "the wearer script to play"},
                           {"migration-seconds", "N", "how long the migration takes (default 30)"},
                           {"out", "DIR", "folder for migrate.json, screenshots/ and logs/"},
                           {"root", "DIR", "watch root folder to make or reuse"}},
                          0, 0);
}

int MigrateCommand::run(const ParsedArguments& arguments, CommandContext& context)
{
    double seconds = 30;
    if (auto text = arguments.value("migration-seconds")) {
        auto parsed = RunFolders::parseSeconds(*text);
        if (!parsed)
            return usageError(context, "bad --migration-seconds " + *text + " (expected seconds, more than 0, at most 3600)");
        seconds = *parsed;
    }
    std::string error;
    auto rootFolder = WatchSetup::chooseRoot(arguments.value("root"), "orrin-migrate", &error);
    if (!rootFolder)
        return failure(context, error);
    WatchSetup::Failure kind = WatchSetup::Failure::None;
    auto watch = WatchSetup::prepare(context.paths, arguments.value("device"), *rootFolder, &error, &kind);
    if (!watch)
        return kind == WatchSetup::Failure::Usage ? usageError(context, error) : failure(context, error);
    watch->apply();
    std::string wearerError;
    auto watchdArguments = WatchServerLaunch::arguments({}, arguments.value("wearer"), context.paths, &wearerError);
    if (!watchdArguments)
        return usageError(context, wearerError);
    const bool hasWearer = arguments.value("wearer").has_value();

    // Comes after the option checks above, so a mistyped option does not leave an out folder
    // behind.
    std::string folderError;
    auto folders = RunFolders::prepareOut(
        arguments.value("out").value_or(RunFolders::defaultOutFolder(context.paths, "migrations")), &folderError);
    if (!folders)
        return failure(context, folderError);
    const std::string out = folders->out, screenshots = folders->screenshots, logs = folders->logs;
    std::error_code ec;

    auto environment = watch->environment();
    std::fprintf(context.out, "watch %s, root %s\nwearer %s, migration %g s\n", watch->deviceName().c_str(),
                 watch->root().c_str(), arguments.value("wearer").value_or("(none)").c_str(), seconds);
    std::fflush(context.out);

    ProcessSupervisor supervisor;
    // Declared after the supervisor and so destroyed before it, since the handler holds a
    // reference to it. The first signal only wakes the waiting loop, which then sees it; from the
    // second on the grace periods are cut short as well.
    SignalWatcher signals([&supervisor](int, int count) {
        if (count > 1)
            supervisor.hurry();
        supervisor.wake();
    });
    // The one name picks the program, labels the child and names its log, as in logs/movarad.log.
    // Transito's label is looked up again in the stop results below.
    auto started = [&](const char* name, std::vector<std::string> args, std::map<std::string, std::string> env) {
        return supervisor.start({name, context.paths.program(name), std::move(args), std::move(env), logs + "/" + name + ".log"},
                                &error);
    };
    if (!WatchServerLaunch::start(supervisor, context.paths, *watch, *watchdArguments, logs + "/watchd.log", 20, &error))
        return failure(context, error);
    // %g gives 30 as "30" and 2.5 as "2.5", without the trailing zeros std::to_string would add.
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%g", seconds);
    if (!started("movarad", {"--seconds", secondsText}, environment))
        return failure(context, error);
    supervisor.pause(0.3);
    auto screenEnvironment = environment;
    screenEnvironment["ORRIN_SCREENSHOTS"] = screenshots;
    auto* transito = started("Transito", {}, screenEnvironment);
    if (!transito)
        return failure(context, error);
    // The script starts with the notification below, so Transito gets up to a second to come up
    // first. A signal ends the pause early.
    supervisor.pause(1.0);

    auto stop = [&] { return transito->poll().has_value() || signals.firstSignal() != 0; };
    // The wearer's script starts when a test starts: the migration screen is this run's test.
    if (hasWearer)
        sys::DistributedNotificationCenter::shared()->post(sys::WearerDispatch::kTestStartedNotification, "",
                                                           core::Dictionary{{"identifier", core::Value(0)}});
    // With the default 30 seconds the run waits about 35 from here at most, on the monotonic
    // clock, which a change of the time of day does not move.
    double deadline = core::Clock::current()->monotonic() + seconds + 5.0;
    while (!stop() && core::Clock::current()->monotonic() < deadline)
        supervisor.pause(0.1);
    // Must be read before stopAll: afterwards Transito has ended in either case, and the two could
    // not be told apart.
    bool endedByItself = transito->hasEnded();
    if (hasWearer)
        sys::SystemChannel::shared()->close();   // done with watchd before it is stopped
    auto stopped = supervisor.stopAll(3.0);
    // SIGTERM answers 143, the shell's 128 + 15. An interrupted run returns here with the programs
    // stopped but without a migrate.json.
    if (signals.firstSignal()) {
        std::fprintf(context.err, "orrin migrate: interrupted\n");
        return signals.firstSignal() == SIGTERM ? 143 : kExitInterrupted;
    }

    core::MutableDictionary record;
    record.set("device", core::Value(watch->deviceName()));
    record.set("registryRequests", watchFileJson("/var/db/pairing/requests.json"));
    record.set("eraseRecord", watchFileJson("/var/db/pairing/erase.json"));
    record.set("pairingRecord", watchFileJson("/var/db/pairing/record.json"));
    const ProcessExit* exit = nullptr;
    for (const auto& s : stopped)
        if (s.name == "Transito")
            exit = &s.exit;
    // exitStatus is filled only for an ordinary exit; a Transito ended by a signal leaves it
    // empty, and the exit text tells the rest.
    record.set("transito", core::Value(core::Dictionary{
                               {"endedByItself", core::Value(endedByItself)},
                               {"exit", core::Value(exit ? exit->description() : std::string("unknown"))},
                               {"exitStatus", exit && exit->exited ? core::Value(exit->code) : core::Value()},
                           }));
    record.set("screenshots", core::Value(static_cast<int64_t>(RunFolders::countPictures(screenshots))));
    const std::string recordPath = out + "/migrate.json";
    std::ofstream(recordPath) << core::Json::write(core::Value(record.build())) << "\n";
    std::fprintf(context.out, "Transito %s%s\nrecord  %s\nscreenshots %s (%zu)\n",
                 exit ? exit->description().c_str() : "?", endedByItself ? "" : " (stopped by orrin)", recordPath.c_str(),
                 screenshots.c_str(), RunFolders::countPictures(screenshots));
    // Success even when Transito crashed or had to be stopped; how it ended stands only in the
    // record and the printed line.
    return kExitSuccess;
}

}
