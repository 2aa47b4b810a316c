// quicksettings/KPRFGlanceDrawing.h
#pragma once
#include <UI/Color.h>
#include <UI/Font.h>
#include <memory>
#include <string>

namespace ui {
class Image;
}

// Colours and fonts the glance's views share, each made once per process.
struct KPRFGlanceDrawing {
    static const ui::Color& handleColor();
    static const ui::Color& offGlyphColor();
    static const ui::Color& disabledGlyphColor();
    static const ui::Color& waterLockHighlightColor();
    static const std::shared_ptr<ui::Font>& statusFont();
    static const std::shared_ptr<ui::Font>& batteryTitleFont();
    static const std::shared_ptr<ui::Font>& routeTitleFont();
    static const std::shared_ptr<ui::Font>& routeTitleSmallFont();

    // A glyph drawn in a colour at the main screen's scale (a template glyph comes out in that colour).
    static std::shared_ptr<ui::Image> tintedGlyph(const std::shared_ptr<ui::Image>& glyph, const ui::Color& color);
    // A highlight platter of the current layout's button size.
    static std::shared_ptr<ui::Image> highlightPlatter(const ui::Color& color);
};
