// platform/System/LastingSteps.h
#pragma once
#include <Core/Value.h>
#include <cstddef>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace sys {

// The wearer's steps that leave the watch changed until a later step says otherwise: the battery (its level,
// the charger) and the accessories (connected or not, their charge). The hub keeps them so that a process which
// starts playing such a step late (a substitute first used after the wearer acted) still learns where things
// stand. Only what still counts is kept: a battery step merges into the one before, an accessory's connect or
// disconnect replaces its earlier one, its battery report its earlier report.
class LastingSteps {
public:
    static constexpr size_t kMaxSteps = 1024;   // the oldest go first beyond this

    static bool isLasting(const std::string& action);

    void remember(const std::string& action, const core::Dictionary& fields);
    // The fields of the kept steps of an action, oldest first.
    core::Array steps(const std::string& action) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::pair<std::string, core::Dictionary>> m_steps;
};

}
