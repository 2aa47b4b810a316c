// platform/UI/AnimationValue.cpp
#include <UI/AnimationValue.h>

namespace ui {

namespace {
// Blends, adds and subtracts layer values by finding the kind both sides hold and working on its
// numbers one at a time. The mix overloads build on the one for doubles, and combine does the same
// for add and subtract. Values that cannot be paired fall back to one of the inputs, so callers
// get a usable value instead of an exception. The weight t is not clamped: a spring at 1.1 between
// 10 and 110 gives 120.
double mix(double a, double b, double t) { return a + (b - a) * t; }
Point mix(Point a, Point b, double t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
Size mix(Size a, Size b, double t) { return {mix(a.width, b.width, t), mix(a.height, b.height, t)}; }
Rect mix(const Rect& a, const Rect& b, double t) { return {mix(a.origin, b.origin, t), mix(a.size, b.size, t)}; }
Color mix(const Color& a, const Color& b, double t)
{
    return {mix(a.red, b.red, t), mix(a.green, b.green, t), mix(a.blue, b.blue, t), mix(a.alpha, b.alpha, t)};
}
Transform3D mix(const Transform3D& a, const Transform3D& b, double t)
{
    Transform3D r;
    // Blends the matrix entries directly rather than splitting out rotation and scale, so the
    // steps between two rotations are not themselves pure rotations.
    for (size_t i = 0; i < r.m.size(); ++i)
        r.m[i] = mix(a.m[i], b.m[i], t);
    return r;
}

// Combine two values of one kind part by part with `op` (sign 1 adds, -1 subtracts).
template <typename Op>
LayerValue combine(const LayerValue& a, const LayerValue& b, Op op)
{
    // Equal indexes are what make the unchecked-looking std::get calls below valid; without this
    // test they would throw on mixed kinds.
    if (a.index() != b.index())
        return a;
    if (auto x = std::get_if<double>(&a))
        return op(*x, std::get<double>(b));
    if (auto x = std::get_if<Point>(&a)) {
        auto y = std::get<Point>(b);
        return Point{op(x->x, y.x), op(x->y, y.y)};
    }
    if (auto x = std::get_if<Size>(&a)) {
        auto y = std::get<Size>(b);
        return Size{op(x->width, y.width), op(x->height, y.height)};
    }
    if (auto x = std::get_if<Rect>(&a)) {
        auto y = std::get<Rect>(b);
        return Rect{op(x->x(), y.x()), op(x->y(), y.y()), op(x->width(), y.width()), op(x->height(), y.height())};
    }
    if (auto x = std::get_if<Color>(&a)) {
        auto y = std::get<Color>(b);
        return Color{op(x->red, y.red), op(x->green, y.green), op(x->blue, y.blue), op(x->alpha, y.alpha)};
    }
    // Transforms, paths, lists and the remaining kinds end here, so adding or subtracting them
    // leaves a as it is.
    return a;
}
}

LayerValue AnimationValue::interpolate(const LayerValue& from, const LayerValue& to, double t)
{
    // Different kinds have no value in between, so the change is a jump: t = 0.49 still gives
    // from, t = 0.5 gives to.
    if (from.index() != to.index())
        return t >= 0.5 ? to : from;
    if (auto a = std::get_if<double>(&from))
        return mix(*a, std::get<double>(to), t);
    if (auto a = std::get_if<Point>(&from))
        return mix(*a, std::get<Point>(to), t);
    if (auto a = std::get_if<Size>(&from))
        return mix(*a, std::get<Size>(to), t);
    if (auto a = std::get_if<Rect>(&from))
        return mix(*a, std::get<Rect>(to), t);
    if (auto a = std::get_if<Color>(&from))
        return mix(*a, std::get<Color>(to), t);
    if (auto a = std::get_if<Transform3D>(&from))
        return mix(*a, std::get<Transform3D>(to), t);
    if (auto a = std::get_if<Path>(&from))
        return a->interpolated(std::get<Path>(to), t);
    if (auto a = std::get_if<std::vector<Color>>(&from)) {
        const auto& b = std::get<std::vector<Color>>(to);
        // Lists pair up by index, so unequal lengths jump half-way like unequal kinds.
        if (a->size() != b.size())
            return t >= 0.5 ? to : from;
        std::vector<Color> r(a->size());
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = mix((*a)[i], b[i], t);
        return r;
    }
    if (auto a = std::get_if<std::vector<double>>(&from)) {
        const auto& b = std::get<std::vector<double>>(to);
        if (a->size() != b.size())
            return t >= 0.5 ? to : from;
        std::vector<double> r(a->size());
        for (size_t i = 0; i < r.size(); ++i)
            r[i] = mix((*a)[i], b[i], t);
        return r;
    }
    // Reached when both sides hold the same kind but that kind has no blend above.
    return t >= 0.5 ? to : from;
}

LayerValue AnimationValue::add(const LayerValue& a, const LayerValue& b)
{
    return combine(a, b, [](double x, double y) { return x + y; });
}

LayerValue AnimationValue::subtract(const LayerValue& a, const LayerValue& b)
{
    return combine(a, b, [](double x, double y) { return x - y; });
}

}
