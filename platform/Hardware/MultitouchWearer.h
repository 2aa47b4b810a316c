// platform/Hardware/MultitouchWearer.h
#pragma once
#include <Core/Value.h>
#include <Hardware/Displays.h>
#include <Hardware/MTTouch.h>
#include <vector>

namespace hw {

// Plays the wearer's touches ("tap", "touch", "press") on the built-in multitouch device, as path updates
// timed on the main run loop: a finger goes down (state 1), moves or holds (state 4, every kInterval seconds
// while a press's force changes) and lifts (state 7). Points are in points of the main screen and are
// normalized to it (y 0 at the bottom). A press carries the force of its samples, linearly between them.
// Only the process in front gets touches, so only it plays them.
class MultitouchWearer {
public:
    static constexpr double kInterval = 1.0 / 60;

    struct Update {
        double at;   // seconds after the step began
        MTTouch touch;
    };

    static std::vector<Update> plan(const std::string& action, const core::Dictionary& fields,
                                    const ScreenGeometry& screen);
    // Installs the handlers in this process's wearer dispatch (MultitouchController::shared does).
    static void install();
};

}
