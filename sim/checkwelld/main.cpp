// checkwelld: the stand-in diagnostics daemon. Serves until SIGTERM or SIGINT.
//   checkwelld [--client-uid UID]...    only apps run by these users are served (default: ours or root)
#include <Core/Log.h>
#include <sim/checkwelld/CheckwellDaemon.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    core::Log::setProcessName("checkwelld");
    ipc::PeerRequirement clients = ipc::PeerRequirement::sameUser();
    std::set<uid_t> uids;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--client-uid") == 0 && i + 1 < argc) {
            char* end = nullptr;
            unsigned long uid = std::strtoul(argv[++i], &end, 10);
            if (!end || *end) {
                std::fprintf(stderr, "checkwelld: bad user id %s\n", argv[i]);
                return 2;
            }
            uids.insert(static_cast<uid_t>(uid));
        } else {
            std::fprintf(stderr, "usage: checkwelld [--client-uid UID]...\n");
            return 2;
        }
    }
    if (!uids.empty())
        clients.uids = uids;

    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);   // before any worker starts, so they inherit the mask

    core::ErrorPtr error;
    auto daemon = CheckwellDaemon::create(clients, &error);
    if (!daemon) {
        std::fprintf(stderr, "checkwelld: %s\n", error ? error->description().c_str() : "cannot start");
        return 1;
    }
    daemon->resume();
    std::printf("ready\n");
    std::fflush(stdout);

    int received = 0;
    sigwait(&signals, &received);
    daemon->stop();
    // Connection queues may still be finishing: leave without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(0);
}
