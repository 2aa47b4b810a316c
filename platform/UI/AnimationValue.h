// platform/UI/AnimationValue.h
#pragma once
#include <UI/Layer.h>

namespace ui {

// Arithmetic on animatable layer values. Numbers, points, sizes, rectangles, colours, transforms, paths of the
// same shape and lists of the same length blend part by part; anything else (images, flags) switches from the
// first value to the second half-way.
class AnimationValue {
public:
    static LayerValue interpolate(const LayerValue& from, const LayerValue& to, double t);
    // a + b and a - b part by part, for "by" animations; a when the kinds differ or do not add up.
    static LayerValue add(const LayerValue& a, const LayerValue& b);
    static LayerValue subtract(const LayerValue& a, const LayerValue& b);
    static bool isEmpty(const LayerValue& v) { return std::holds_alternative<std::monostate>(v); }
};

}
