// platform/UI/Color.h
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ui {

// An sRGB colour with straight (not premultiplied) alpha, components 0..1.
struct Color {
    // The constructors store components as given; out-of-range values stay until hex() clamps
    // them. A default colour is opaque black.
    double red = 0, green = 0, blue = 0, alpha = 1;

    constexpr Color() = default;
    constexpr Color(double r, double g, double b, double a = 1) : red(r), green(g), blue(b), alpha(a) {}
    static constexpr Color white(double w, double a = 1) { return {w, w, w, a}; }
    // "#RGB", "#RRGGBB" or "#RRGGBBAA" (the '#' optional); absent for anything else.
    static std::optional<Color> fromHex(std::string_view text);

    static constexpr Color blackColor() { return {0, 0, 0, 1}; }
    static constexpr Color whiteColor() { return {1, 1, 1, 1}; }
    static constexpr Color clearColor() { return {0, 0, 0, 0}; }
    static constexpr Color redColor() { return {1, 0, 0, 1}; }
    static constexpr Color greenColor() { return {0, 1, 0, 1}; }
    static constexpr Color blueColor() { return {0, 0, 1, 1}; }
    static constexpr Color yellowColor() { return {1, 1, 0, 1}; }
    static constexpr Color orangeColor() { return {1, 0.5, 0, 1}; }
    static constexpr Color grayColor() { return white(0.5); }
    // The division is in doubles; 2 / 3 in integers would give 0, which is black.
    static constexpr Color lightGrayColor() { return white(2.0 / 3.0); }
    static constexpr Color darkGrayColor() { return white(1.0 / 3.0); }
    // The system's dynamic colours, in their dark (watch) appearance.
    static constexpr Color systemGrayColor() { return {142 / 255.0, 142 / 255.0, 147 / 255.0, 1}; }
    // Byte values over 255.0 survive the trip through hex(): 69 and 58 come back as 45 and 3A,
    // giving "#FF453AFF".
    static constexpr Color systemRedColor() { return {1, 69 / 255.0, 58 / 255.0, 1}; }
    static constexpr Color systemGreenColor() { return {48 / 255.0, 209 / 255.0, 88 / 255.0, 1}; }
    static constexpr Color systemBlueColor() { return {10 / 255.0, 132 / 255.0, 1, 1}; }
    static constexpr Color systemOrangeColor() { return {1, 159 / 255.0, 10 / 255.0, 1}; }
    static constexpr Color systemYellowColor() { return {1, 214 / 255.0, 10 / 255.0, 1}; }
    static constexpr Color systemPinkColor() { return {1, 55 / 255.0, 95 / 255.0, 1}; }
    static constexpr Color systemVioletColor() { return {94 / 255.0, 92 / 255.0, 230 / 255.0, 1}; }

    // Replaces the alpha rather than multiplying it: a colour at 0.5 given 0.5 stays at 0.5, not
    // 0.25.
    constexpr Color withAlpha(double a) const { return {red, green, blue, a}; }
    // Compares the doubles exactly, so a colour read back from its hex text can differ: 0.5 is
    // written as 80 and read as 128 / 255, about 0.502.
    constexpr bool operator==(const Color&) const = default;
    // Looks at alpha alone, so a red with alpha 0 is clear though it does not equal clearColor().
    bool isClear() const { return alpha <= 0; }
    std::string hex() const;   // "#RRGGBBAA"
    std::string description() const { return hex(); }
};

}
