// servicehost: the stand-in service host. Plays one scenario against the app that enrols, then writes its
// report and exits (0 when every step ran, 1 otherwise, 2 for bad arguments). SIGTERM or SIGINT stops the
// play where it waits; the report is still written (with "stopped": true) and the exit code is 1.
//   servicehost --scenario FILE.json --report REPORT.json [--enroll-timeout SECONDS]
#include <Core/Log.h>
#include <Core/Thread.h>
#include <sim/servicehost/ServiceHost.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <signal.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    core::Log::setProcessName("servicehost");
    std::string scenarioPath, reportPath;
    double enrollTimeout = 60;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--scenario") == 0)
            scenarioPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--report") == 0)
            reportPath = argv[i + 1];
        else if (std::strcmp(argv[i], "--enroll-timeout") == 0)
            enrollTimeout = std::atof(argv[i + 1]);
    }
    if (scenarioPath.empty() || reportPath.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: servicehost --scenario FILE.json --report REPORT.json [--enroll-timeout S]\n");
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    // Stop signals are taken by one thread of ours (blocked everywhere else, before any thread starts);
    // SIGUSR1 is how main lets that thread go when the play is over.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    core::ErrorPtr error;
    auto scenario = Scenario::fromFile(scenarioPath, &error);
    if (!scenario) {
        std::fprintf(stderr, "servicehost: %s\n", error->localizedDescription().c_str());
        return 2;
    }
    auto host = ServiceHost::create(*scenario, reportPath, &error);
    if (!host) {
        std::fprintf(stderr, "servicehost: %s\n", error ? error->description().c_str() : "cannot start");
        return 1;
    }
    auto signalWaiter = core::Thread::create("servicehost.signals", [host, stopSignals] {
        int signal = 0;
        if (sigwait(&stopSignals, &signal) == 0 && signal != SIGUSR1)
            host->requestStop();
    });
    host->resume();
    std::printf("ready\n");
    std::fflush(stdout);
    bool played = host->play(enrollTimeout);
    kill(getpid(), SIGUSR1);
    signalWaiter->join();
    bool written = host->writeReport(&error);
    if (!written)
        std::fprintf(stderr, "servicehost: cannot write the report: %s\n", error ? error->description().c_str() : "");
    host->stop();
    std::printf("done\n");
    // Connection queues may still be finishing: leave without running static destructors under them.
    std::fflush(nullptr);
    std::_Exit(played && written ? 0 : 1);
}
