/*
 * Runs a single test extension on a simulated watch and prints what it gave back. The inputs, the
 * watch root and the log folders are settled first, then watchd is started, and only then does the
 * host launch the extension. The result arrives through a completion callback, and run() sleeps on
 * a semaphore until it has come. A signal cancels the test instead of ending the program, so the
 * same path still stops the children and reports. Mistakes in the arguments end in usageError(),
 * other obstacles in failure().
 */
#include <sim/orrin/TestCommand.h>

#include <Core/Clock.h>
#include <Core/Json.h>
#include <Core/Semaphore.h>
#include <Core/TempFiles.h>
#include <Core/WatchPath.h>
#include <Services/ScreenBrightness.h>
#include <Vexkit/VKHost.h>
#include <sim/orrin/AssetFiles.h>
#include <sim/orrin/ScenarioOutline.h>
#include <sim/orrin/SignalWatcher.h>
#include <sim/orrin/TestCatalogue.h>
#include <sim/orrin/TestInputs.h>
#include <sim/orrin/WatchSetup.h>
#include <sim/orrin/WatchServerLaunch.h>
#include <sim/orrin/WearerLog.h>
#include <sim/orrin/SessionReport.h>
#include <sim/orrin/ProcessSupervisor.h>
#include <sim/orrin/RunFolders.h>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <filesystem>

namespace orrin {

namespace {

// Accepts a number only if it makes up the whole text and is above 0 and at most 86400: "2.5" and
// "86400" pass, while "10s", "0", "86401" and an empty text give no value.
std::optional<double> parseSeconds(const std::string& text)
{
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0) rather than value <= 0 so that "nan", which from_chars can parse, is
    // rejected too.
    if (ec != std::errc() || end != text.data() + text.size() || !(value > 0) || value > 86400)
        return std::nullopt;
    return value;
}

}

std::string TestCommand::description() const
{
    return "Runs the test extension Diagnostic-ID once, as the app would start it, on a simulated watch, and\n"
           "prints its status code (with its meaning), its data and its files.\n"
           "Inputs: --json FILE holds {\"parameters\": {...}, \"predicates\": {...}, \"specifications\": {...}};\n"
           "each --param KEY=VALUE sets one parameter on top (VALUE is read as JSON when it is JSON, else text).\n"
           "Without either, the test gets the inputs the default scenario (sim/scenarios/default.json) starts it\n"
           "with, so `orrin test 4282` runs as in a session; a test the scenario does not run gets none.\n"
           "The watch: --device (default watch-regular) and --root (default $ORRIN_ROOT, else a new folder in\n"
           "the temporary folder), seeded with the profile's logs and crash reports. The watch's system server\n"
           "(watchd) runs first; --wearer FILE gives it a wearer script (sim/wearers/README.md) that plays the\n"
           "wearer's touches, crown turns and presses once the test starts, with test automation on.\n"
           "--asset NAME=FILE answers the test's request for the asset NAME with the file's bytes, as the\n"
           "service host would (other names get no data).\n"
           "--out DIR keeps a picture of every screen state the test showed in DIR/screenshots and the logs in\n"
           "DIR/logs.\n"
           "Exit code 0 when the test gave a result, whatever its status; 1 when it gave none.\n";
}

ArgumentParser TestCommand::parser() const
{
    return ArgumentParser({{"param", "KEY=VALUE", "one test parameter", true},
                           {"json", "FILE", "the inputs dictionary as JSON"},
                           {"device", "PROFILE", "device profile name or file (default watch-regular)"},
                           {"root", "DIR", "watch root folder to make or reuse"},
                           {"time-limit", "SECONDS", "how long the test may run (default 3600)"},
                           {"wearer", "FILE", "wearer script played while the test runs"},
                           {"asset", "NAME=FILE", "an asset the test may ask for, from a file", true},
                           {"out", "DIR", "folder for screenshots/ and logs/"}},
                          1, 1);
}

// The steps depend on each other: the log folder must be known before watchd starts, and the
// environment must be complete before the test begins. Every early return before the launch leaves
// the test unstarted.
int TestCommand::run(const ParsedArguments& arguments, CommandContext& context)
{
    auto identifier = TestInputs::parseIdentifier(arguments.positionals[0]);
    if (!identifier)
        return usageError(context, "bad test identifier " + arguments.positionals[0] + " (expected a number such as 4282)");
    std::string error;
    std::optional<core::Dictionary> inputs;
    std::string inputsOrigin = "the command line";
    if (!arguments.value("json") && arguments.values("param").empty()) {
        // No inputs given: the ones the default scenario starts this test with, as a session would.
        const std::string scenario = context.paths.defaultScenario();
        inputs = ScenarioOutline::testInputs(scenario, *identifier);
        inputsOrigin = inputs ? "the default scenario (" + scenario + ")" : "none (the default scenario does not run it)";
        // A test the scenario does not run starts with an empty dictionary, so inputs holds a
        // value from here on and can be dereferenced at the launch.
        if (!inputs)
            inputs = core::Dictionary();
    } else {
        // One --json or --param is enough to leave the scenario's inputs out altogether. They are
        // not merged, so a test started with a single --param gets nothing from the default
        // scenario.
        inputs = TestInputs::build(arguments.value("json"), arguments.values("param"), &error);
        if (!inputs)
            return usageError(context, error);
    }
    std::optional<double> timeLimit;
    if (auto text = arguments.value("time-limit")) {
        timeLimit = parseSeconds(*text);
        if (!timeLimit)
            return usageError(context, "bad --time-limit " + *text + " (expected seconds, more than 0)");
    }

    auto rootFolder = WatchSetup::chooseRoot(arguments.value("root"), "orrin-test", &error);
    if (!rootFolder)
        return failure(context, error);
    WatchSetup::Failure kind = WatchSetup::Failure::None;
    auto watch = WatchSetup::prepare(context.paths, arguments.value("device"), *rootFolder, &error, &kind);
    // The kind tells a wrong argument apart from a watch that could not be set up, so that each
    // ends in its own sort of error.
    if (!watch)
        return kind == WatchSetup::Failure::Usage ? usageError(context, error) : failure(context, error);
    watch->apply();

    std::string wearerError;
    // Worked out before any process is started, so a bad --wearer file ends the command with
    // nothing to stop.
    auto watchdArguments = WatchServerLaunch::arguments({}, arguments.value("wearer"), context.paths, &wearerError);
    if (!watchdArguments)
        return usageError(context, wearerError);
    std::string logs = watch->root() + "/var/log";
    std::optional<std::string> screenshots;
    // With --out the logs move from the watch root to the given folder. The path of watchd.log is
    // formed after this, so the wearer's steps are later read from the same file watchd was given.
    if (auto out = arguments.value("out")) {
        std::string folderError;
        auto folders = RunFolders::prepareOut(*out, &folderError);
        if (!folders)
            return failure(context, folderError);
        logs = folders->logs;
        screenshots = folders->screenshots;
    }
    // A watch without seeded logs has no log folder yet; the programs' logs go there all the same.
    {
        std::error_code ec;
        std::filesystem::create_directories(logs, ec);
    }
    ProcessSupervisor supervisor;
    std::string watchdLog = logs + "/watchd.log";
    if (!WatchServerLaunch::start(supervisor, context.paths, *watch, *watchdArguments, watchdLog, 20, &error))
        return failure(context, error);

    auto assets = AssetFiles::fromArguments(arguments.values("asset"), &error);
    if (!assets)
        return usageError(context, error);
    auto host = VKHost::create();
    host->setExtensionsDirectory(context.paths.extensionsDirectory());
    host->setAssetResponder(assets);
    // As the app does: a test's brightness requests set the watch's screen brightness.
    host->setScreenBrightnessHandler(
        [](double brightness, bool animate) { services::ScreenBrightness::shared()->setBrightness(brightness, animate); });
    // The limits are read, changed in one field and written back, so the host's other limits stay
    // as they were. Without --time-limit they are not touched.
    if (timeLimit) {
        auto limits = host->limits();
        limits.timeLimit = *timeLimit;
        host->setLimits(limits);
    }
    // Asked before the launch because the heading below needs the version and the kind of test,
    // and because a missing extension can then be named along with the folder that was searched.
    auto attributes = host->attributesForIdentifier(*identifier);
    if (!attributes)
        return failure(context, "Diagnostic-" + std::to_string(*identifier) + " is not installed in " +
                                    context.paths.extensionsDirectory() + " (see orrin list)");

    std::fprintf(context.out, "Diagnostic-%lld  %s  (%s, version %s)\nwatch: %s, root %s\ninputs: %s\n",
                 static_cast<long long>(*identifier), TestCatalogue::title(*identifier).c_str(),
                 attributes->isHeadless() ? "automatic" : "interactive", attributes->version().c_str(),
                 watch->deviceName().c_str(), watch->root().c_str(), inputsOrigin.c_str());
    // The test may run for a long time, so the heading is pushed out now instead of waiting in the
    // buffer until the end.
    std::fflush(context.out);

    auto done = core::Semaphore::create();
    std::shared_ptr<VKResult> result;
    core::ErrorPtr launchError;
    // The callback runs on the watcher's thread, not inside the signal handler, so it may call
    // into the host. It only asks for the cancellation; run() goes on when the completion has been
    // called.
    SignalWatcher signals([host](int, int) { host->cancelAllDiagnostics(); });
    core::Dictionary environment;
    {
        // Starts from the watch's own variables and adds the two that depend on options: the
        // picture folder with --out and test automation with --wearer. A test run without these
        // options sees neither addition.
        core::MutableDictionary env;
        for (const auto& [k, v] : watch->environment())
            env.set(k, v);
        if (screenshots)
            env.set("ORRIN_SCREENSHOTS", *screenshots);
        if (arguments.value("wearer"))
            env.set("ORRIN_TEST_AUTOMATION", "1");
        environment = env.build();
    }
    double started = core::Clock::current()->monotonic();
    // The lambda refers to result and launchError on this stack frame, which is sound only because
    // run() waits below before it leaves. The semaphore is captured by value, so the callback
    // holds its own reference while it signals.
    host->beginDiagnosticWithIdentifier(*identifier, *inputs, nullptr, environment,
                                        [&, done](std::shared_ptr<VKResult> r, core::ErrorPtr e) {
                                            result = std::move(r);
                                            launchError = std::move(e);
                                            // Has to come last: once it is signalled, run() reads
                                            // both variables.
                                            done->signal();
                                        });
    done->wait();
    // Taken before the children are stopped, so the printed duration covers the test and not the
    // shutdown.
    double seconds = core::Clock::current()->monotonic() - started;
    supervisor.stopAll(5);

    if (signals.firstSignal())
        std::fprintf(context.err, "orrin test: interrupted; the test was cancelled\n");
    // A result without a status code counts as no result. This check comes before the one for a
    // signal, so an interrupted test that gave no status ends as a failure and not with
    // kExitInterrupted.
    if (!result || !result->statusCode()) {
        return failure(context, "Diagnostic-" + std::to_string(*identifier) + " gave no result: " +
                                    (launchError ? launchError->description() : std::string("no error either")));
    }
    int64_t status = *result->statusCode();
    std::fprintf(context.out, "status: %lld (%s)\nduration: %.2f s\ndata: %s\nfiles:%s\n", static_cast<long long>(status),
                 TestCatalogue::statusMeaning(*identifier, status).c_str(), seconds,
                 core::Json::write(result->data(), {.pretty = true}).c_str(), result->files().empty() ? " none" : "");
    for (const auto& file : result->files()) {
        auto hostPath = core::WatchPath::hostPath(file);
        std::error_code ec;
        // Each file is listed by the path the test reported. The host path follows only when the
        // path can be mapped and something exists there; the error_code form keeps a failed lookup
        // from throwing.
        bool onWatch = hostPath && std::filesystem::exists(*hostPath, ec);
        std::fprintf(context.out, "  %s%s\n", file.c_str(), onWatch ? (" -> " + *hostPath).c_str() : "");
    }
    if (arguments.value("wearer")) {
        std::fprintf(context.out, "wearer: %s\n", arguments.value("wearer")->c_str());
        // Read after stopAll(), when watchd has been told to stop, so that steps logged late in
        // the run can be included.
        for (const auto& line : WearerLog::steps(watchdLog))
            std::fprintf(context.out, "  %s\n", line.c_str());
    }
    if (screenshots)
        std::fprintf(context.out, "screenshots: %s (%zu)\n", screenshots->c_str(),
                     SessionReport::listScreenshots(*screenshots).size());
    // The test's status has no part in the exit code: a test that reports 900 still ends in
    // kExitSuccess. Only a signal changes it here, even if the test had already finished with a
    // status.
    return signals.firstSignal() ? kExitInterrupted : kExitSuccess;
}

}
