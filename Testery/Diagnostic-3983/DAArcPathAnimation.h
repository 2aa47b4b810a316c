// Testery/Diagnostic-3983/DAArcPathAnimation.h
#pragma once
#include <UI/AnimationBasic.h>
#include <UI/Path.h>
#include <UI/ShapeLayer.h>

// Moves a ring layer to a new path and line width: at once for a duration of 0; otherwise the path over the
// duration with ease-out timing and the line width over the same time, each under its own key.
class DAArcPathAnimation {
public:
    static void animate(ui::ShapeLayer& layer, const ui::Path& path, double lineWidth, double duration);
};
