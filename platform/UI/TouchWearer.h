// platform/UI/TouchWearer.h
#pragma once
#include <Core/Value.h>
#include <UI/TouchInjector.h>
#include <optional>
#include <vector>

namespace ui {

// Plays the wearer's touches on this process's key window, through a TouchInjector on the main run loop:
// "tap" (point [x, y], "hold" seconds, "finger"), "touch" (fingers, each a timed path of points: "path" for one
// finger or "fingers": [{"finger": n, "path": [...]}], each point {"t": seconds, "x": ..., "y": ...}) and the
// touch of "press" (point, held for "duration" seconds or until its last force sample). Points are in the
// window's coordinates (points of the main screen). The window server sends touches only to the process in
// front, so a process that gets one plays it on its key window.
class TouchWearer {
public:
    // The injector steps of a "touch" step (empty when it has no usable path).
    static std::vector<TouchInjector::Step> touchSteps(const core::Dictionary& fields);
    static std::optional<Point> point(const core::Dictionary& fields, const char* key = "point");
    // Installs the handlers in this process's wearer dispatch (a window made key and visible does).
    static void install();
};

}
