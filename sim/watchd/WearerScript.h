// sim/watchd/WearerScript.h
#pragma once
#include <System/WearerDispatch.h>
#include <optional>
#include <string>
#include <vector>

namespace watchd {

// What starts a step: `after` seconds from the previous step (or from the test's start), once its trigger
// (if any) has come: a test-automation event of that name, or a visible text on some screen. A trigger that
// does not come within `timeout` seconds skips the step.
struct WearerTrigger {
    std::optional<std::string> event;
    std::optional<std::string> text;
    std::optional<double> timeout;
};

struct WearerScriptStep {
    size_t number = 0;                 // 1-based, as errors name it
    double after = 0;
    bool fromStart = false;            // `after` counts from the test's start, not from the previous step
    std::optional<WearerTrigger> on;
    sys::WearerStep step;              // the action and its fields (without after/from/on/note)
};

// A checked wearer script (the format is documented in sim/wearers/README.md).
struct WearerScript {
    std::string description;
    std::optional<double> timeout;     // the player stops after this many seconds
    std::vector<WearerScriptStep> steps;
};

}
