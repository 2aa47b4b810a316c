/*
 * Supplies the glance's shared colours and fonts as function-local statics, and makes tinted
 * glyphs and highlight platters on request. The fonts take their sizes from the layout that is
 * current at their first use, so the layout must be chosen before any font is asked for.
 */
#include <UI/Image.h>
#include <quicksettings/KPRFGlanceDrawing.h>
#include <quicksettings/KPRFGlanceLayout.h>
#include <quicksettings/KPRFPlatter.h>

const ui::Color& KPRFGlanceDrawing::handleColor()
{
    // The divisors are written as 255.0 because integer division would turn each component into 0;
    // 167 / 255.0 is about 0.65.
    static const ui::Color color{167 / 255.0, 162 / 255.0, 162 / 255.0, 0.2};
    return color;
}

const ui::Color& KPRFGlanceDrawing::offGlyphColor()
{
    static const ui::Color color{174 / 255.0, 180 / 255.0, 191 / 255.0, 1};
    return color;
}

const ui::Color& KPRFGlanceDrawing::disabledGlyphColor()
{
    static const ui::Color color = ui::Color::blackColor();
    return color;
}

const ui::Color& KPRFGlanceDrawing::waterLockHighlightColor()
{
    static const ui::Color color{61 / 255.0, 237 / 255.0, 237 / 255.0, 1};
    return color;
}

const std::shared_ptr<ui::Font>& KPRFGlanceDrawing::statusFont()
{
    // A later change of layout does not reach this font, because the size is read only when the
    // static is initialised.
    static const auto font = ui::Font::systemFont(KPRFCurrentGlanceLayout().statusFontSize);
    return font;
}

const std::shared_ptr<ui::Font>& KPRFGlanceDrawing::batteryTitleFont()
{
    static const auto font = ui::Font::systemFont(KPRFCurrentGlanceLayout().batteryFontSize, ui::FontWeight::Semibold);
    return font;
}

const std::shared_ptr<ui::Font>& KPRFGlanceDrawing::routeTitleFont()
{
    static const auto font = ui::Font::systemFont(KPRFCurrentGlanceLayout().routeTitleFontSize, ui::FontWeight::Medium);
    return font;
}

const std::shared_ptr<ui::Font>& KPRFGlanceDrawing::routeTitleSmallFont()
{
    static const auto font =
        ui::Font::systemFont(KPRFCurrentGlanceLayout().routeTitleSmallFontSize, ui::FontWeight::Medium);
    return font;
}

std::shared_ptr<ui::Image> KPRFGlanceDrawing::tintedGlyph(const std::shared_ptr<ui::Image>& glyph,
                                                          const ui::Color& color)
{
    // A missing glyph gives an empty image, so callers can pass on an optional glyph unchecked.
    if (!glyph)
        return {};
    return glyph->tinted(color);
}

std::shared_ptr<ui::Image> KPRFGlanceDrawing::highlightPlatter(const ui::Color& color)
{
    // Read on every call, unlike the font sizes, so a new platter follows a changed layout.
    const auto& layout = KPRFCurrentGlanceLayout();
    return KPRFMakePlatter({layout.buttonWidth, layout.buttonHeight}, color);
}
