// watchd: the simulated watch's system server. Serves until SIGTERM or SIGINT.
//   watchd [--service NAME] [--wearer FILE] [--wearer-for ID=FILE]... [--test-foreign-program NAME]
// --wearer gives the wearer script played when any test starts; --wearer-for the one for test ID (given again for
// the same ID: the scripts of its later starts, in turn; "ID=" with no file: that start has no wearer). A script that
// cannot be read ends watchd at once with its one-line error (exit 2), before anything is served.
#include <Core/Log.h>
#include <System/LocalChannel.h>
#include <sim/watchd/WatchServer.h>
#include <sim/watchd/WearerPlayer.h>
#include <sim/watchd/WearerScriptReader.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    core::Log::setProcessName("watchd");
    watchd::WatchServer::Options options;
    std::vector<std::pair<std::optional<int64_t>, std::optional<watchd::WearerScript>>> scripts;
    auto readScript = [&](std::optional<int64_t> id, const std::string& path) {
        if (id && path.empty()) {   // "ID=": this start of the test has no wearer
            scripts.emplace_back(id, std::nullopt);
            return;
        }
        std::string error;
        auto script = watchd::WearerScriptReader::readFile(path, &error);
        if (!script) {
            std::fprintf(stderr, "watchd: %s\n", error.c_str());
            std::exit(2);
        }
        scripts.emplace_back(id, std::move(*script));
    };
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--service" && i + 1 < argc) {
            options.serviceName = argv[++i];
        } else if (arg == "--test-foreign-program" && i + 1 < argc) {
            options.foreignProgram = argv[++i];
        } else if (arg == "--wearer" && i + 1 < argc) {
            readScript(std::nullopt, argv[++i]);
        } else if (arg == "--wearer-for" && i + 1 < argc) {
            std::string spec = argv[++i];
            auto eq = spec.find('=');
            // The number's text is kept while `end` points into it.
            const std::string number = eq == std::string::npos ? std::string() : spec.substr(0, eq);
            char* end = nullptr;
            long long id = number.empty() ? 0 : std::strtoll(number.c_str(), &end, 10);
            if (eq == std::string::npos || !end || *end || id <= 0) {
                std::fprintf(stderr, "watchd: bad --wearer-for %s (expected ID=FILE)\n", spec.c_str());
                return 2;
            }
            readScript(id, spec.substr(eq + 1));
        } else {
            std::fprintf(stderr, "usage: watchd [--service NAME] [--wearer FILE] [--wearer-for ID=FILE]... "
                                 "[--test-foreign-program NAME]\n");
            return 2;
        }
    }

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);   // before any worker starts, so they inherit the mask

    core::ErrorPtr error;
    auto server = watchd::WatchServer::create(options, &error);
    if (!server) {
        std::fprintf(stderr, "watchd: %s\n", error ? error->localizedDescription().c_str() : "cannot start");
        return 1;
    }
    // The wearer is a client of the server's own hub.
    auto player = watchd::WearerPlayer::create(
        sys::LocalChannel::create(server->hub(), {::getpid(), ::getuid(), "watchd"}));
    for (auto& [id, script] : scripts)
        player->setScript(id, std::move(script));
    player->playOnTestStart();
    server->resume();
    std::printf("ready\n");
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    server->stop();
    // Connection queues may still be finishing: leave without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(0);
}
