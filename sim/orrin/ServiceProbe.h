// sim/orrin/ServiceProbe.h
#pragma once
#include <string>

namespace orrin {

// Whether a service of the simulated watch listens: its socket file under the watch root exists (the command
// removes stale ones before a run, and a service binds and listens in one step).
class ServiceProbe {
public:
    static bool isListening(const std::string& serviceName);
};

}
