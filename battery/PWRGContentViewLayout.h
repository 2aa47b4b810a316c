// battery/PWRGContentViewLayout.h
#pragma once
#include <UI/Geometry.h>
#include <battery/PWRGFontDescriptor.h>
#include <cstdint>

// One layout of the battery glance's content view (points; coordinates relative as PWRGMakePointRelative reads
// them). A point (0, 0) or a rectangle of zero size leaves its element out.
struct PWRGContentViewLayout {
    ui::EdgeInsets insets;
    double ringDiameter = 0;
    double ringWidth = 0;
    ui::Point ringCenter;
    ui::Point percentageBaseline;
    PWRGFontDescriptor* numberFont = nullptr;
    PWRGFontDescriptor* percentSignFont = nullptr;
    ui::Point statusBaseline;
    PWRGFontDescriptor* statusFont = nullptr;
    ui::Rect sliderRect;
    ui::Rect doneRect;
    double doneTitleSize = 0;
    double doneTitleFirstBaseline = 0;

    // The record for a layout type (0: the watch alone, 1: with an accessory row) and device variant. Variants
    // other than 0 take the regular record and layout types above 1 take type 1.
    static const PWRGContentViewLayout& forType(uint64_t layoutType, int64_t deviceVariant);
    static constexpr int kRecordCount = 4;
    static const PWRGContentViewLayout& record(int index);   // layout type x 2 + variant
};
