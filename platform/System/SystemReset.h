// platform/System/SystemReset.h
#pragma once

namespace sys {

// Test seam: forgets this process's channel and every service made over it, so that the next use starts
// from a fresh hub (or connects again when ORRIN_WATCHD is set).
class SystemReset {
public:
    static void resetForTesting();
};

}
