// battery/CHZUIGaugeStyle.h
#pragma once
#include <UI/Geometry.h>
#include <battery/PWRGFontDescriptor.h>
#include <cstdint>
#include <optional>
#include <string>

// How one gauge of the accessory row draws a device's charge (points, relative to the gauge's slot): styles 1
// to 4 a battery glyph with the percentage beside it, 5 and 6 a ring with the number in it; style 0 nothing.
struct CHZUIGaugeStyle {
    struct Text {
        PWRGFontDescriptor* font = nullptr;
        ui::Rect rect;
    };
    ui::Rect glyphRect;
    double ringDiameter = 0;
    double ringThickness = 0;
    ui::Point ringCenter;
    std::optional<std::string> chargingGlyphName;
    ui::Rect chargingGlyphRect;
    Text monogram[2];   // bar styles: [not charging, charging]; ring styles: [monogram "L", others]
    Text percent[2];    // bar styles: [not charging, charging]
    bool plainNumber = false;
    ui::Point offset;

    bool isRing() const { return ringCenter.x != 0 || ringCenter.y != 0; }
    bool hasGauge() const { return !glyphRect.isEmpty() || isRing(); }

    static constexpr int kStyleCount = 7;
    // The bolt the bar styles show while charging.
    static constexpr const char* kChargingGlyphName = "BatteryBolt";
    // The record of a style for a device variant: variant 0 compact, every other variant regular.
    static const CHZUIGaugeStyle& record(uint32_t style, int64_t deviceVariant);
};
