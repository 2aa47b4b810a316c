// platform/Merrow/PowerReserve.h
#pragma once
#include <Core/Value.h>
#include <mutex>
#include <vector>

namespace merrow {

// The shell's power reserve: whether the watch was asked to shut down into it, and every request's options.
class PowerReserve {
public:
    static PowerReserve& shared();

    void enter(const core::Dictionary& options);
    bool isInPowerReserve() const;
    std::vector<core::Dictionary> requests() const;
    void resetForTesting();

private:
    mutable std::mutex m_mutex;
    bool m_entered = false;
    std::vector<core::Dictionary> m_requests;
};

}
