// battery/CHZUIAccessoryLayout.h
#pragma once
#include <UI/Geometry.h>
#include <battery/PWRGFontDescriptor.h>
#include <cstdint>
#include <optional>
#include <string>

// One layout of the accessory battery row (points; coordinates relative as PWRGMakePointRelative reads them:
// a negative x, and -0, count from the right edge). A rectangle of zero size leaves its element out.
struct CHZUIAccessoryLayout {
    struct Gauge {
        ui::Rect rect;
        uint32_t style = 0;
    };
    struct Image {
        std::optional<std::string> name;
        ui::Rect rect;
    };
    ui::Size size;
    bool overline = false;
    ui::Rect titleRect;
    PWRGFontDescriptor* titleFont = nullptr;
    Gauge gauges[2];
    Image images[2];

    // Kinds: 0 titled and 1 untitled single device, 2 both earbuds, 3 one earbud part or the case (the plain
    // layouts); 4 to 8 the same for the power glance, 8 a lone right earbud with its gauge on the right.
    static constexpr int kKindCount = 9;
    // The record of a kind for a device variant: variant 0 compact, every other variant regular.
    static const CHZUIAccessoryLayout& record(int kind, int64_t deviceVariant);
};
