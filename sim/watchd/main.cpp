// watchd: the simulated watch's system server. Serves until SIGTERM or SIGINT.
//   watchd [--service NAME] [--test-foreign-program NAME]
#include <Core/Log.h>
#include <sim/watchd/WatchServer.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    core::Log::setProcessName("watchd");
    watchd::WatchServer::Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--service" && i + 1 < argc) {
            options.serviceName = argv[++i];
        } else if (arg == "--test-foreign-program" && i + 1 < argc) {
            options.foreignProgram = argv[++i];
        } else {
            std::fprintf(stderr, "usage: watchd [--service NAME] [--test-foreign-program NAME]\n");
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
