// movarad: the stand-in migration service. Runs one migration, then posts "com.tamber.Transito.terminate" and
// serves on until SIGTERM or SIGINT.
//   movarad [--seconds N] [--refuse-hide] [--start-percent P]
#include <Core/DeviceProfile.h>
#include <Core/Log.h>
#include <System/NotifyService.h>
#include <sim/movarad/MigrationService.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
// Accepts text only if strtod consumes all of it, so "12x" fails at the "x". The range includes
// both ends, and writing the test as a negated "inside" check also refuses NaN, which compares
// false with everything. `out` is written only on success.
bool number(const char* text, double lowest, double highest, double* out)
{
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (!end || *end || !(v >= lowest && v <= highest))
        return false;
    *out = v;
    return true;
}
}

int main(int argc, char** argv)
{
    core::Log::setProcessName("movarad");
    MigrationService::Options options;
    // The profile's "migration" section gives the defaults; the command line wins.
    if (auto section = core::DeviceProfile::shared()->section("migration")) {
        const auto& d = *section;
        // An entry of another type is passed over and the earlier value stays. The profile takes
        // whole seconds only, while the command line also takes fractions.
        if (auto s = d.get("seconds"); s && s->ifInteger())
            options.seconds = static_cast<double>(*s->ifInteger());
        if (auto h = d.get("hideSucceeds"); h && h->ifBoolean())
            options.hideSucceeds = *h->ifBoolean();
        if (auto p = d.get("percent"); p && p->ifInteger())
            options.startPercent = *p->ifInteger();
    }
    for (int i = 1; i < argc; ++i) {
        double v = 0;
        // A missing, malformed or out-of-range value makes this condition false, and the argument
        // falls through to the usage message: "--seconds 0" is below 0.1 and exits with 2.
        if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc && number(argv[i + 1], 0.1, 24 * 3600, &v)) {
            options.seconds = v;
            ++i;
        } else if (std::strcmp(argv[i], "--start-percent") == 0 && i + 1 < argc && number(argv[i + 1], 0, 100, &v)) {
            // The cast drops the fraction, so 42.9 starts at 42.
            options.startPercent = static_cast<int64_t>(v);
            ++i;
        } else if (std::strcmp(argv[i], "--refuse-hide") == 0) {
            options.hideSucceeds = false;
        } else {
            std::fprintf(stderr, "usage: movarad [--seconds N] [--refuse-hide] [--start-percent P]\n");
            return 2;
        }
    }

    // A blocked signal stays pending, so a SIGTERM that arrives during start-up is collected by
    // sigwait() below instead of killing the process.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);   // before any worker starts, so they inherit the mask

    core::ErrorPtr error;
    auto service = MigrationService::create(options, &error);
    if (!service) {
        std::fprintf(stderr, "movarad: %s\n", error ? error->localizedDescription().c_str() : "cannot start");
        return 1;
    }
    // Must come before resume(), since a migration may last as little as 0.1 seconds.
    service->setOnEnded([] {
        uint32_t status = sys::NotifyService::shared()->post("com.tamber.Transito.terminate");
        if (status != sys::NotifyService::kStatusOK)
            core::Log(core::Log::kDefaultCategory, "com.tamber.movarad").error("terminate not posted (status %u)", status);
    });
    service->resume();
    // Printed only once the service has been resumed. The flush matters when stdout is a pipe or a
    // file, where the line would otherwise sit in the buffer.
    std::printf("ready\n");
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    service->stop();
    // _Exit() runs no static destructors or exit handlers and need not flush stdio, so buffered
    // output is written out here first.
    std::fflush(nullptr);
    std::_Exit(0);
}
