/*
 * Lays the text out in full with the style's preferred font and returns the height of that layout.
 */
#include <UI/TextLayout.h>
#include <WristPreferences/WPEstimatedTextHeight.h>

double WPEstimatedTextHeight(const std::string& text, ui::TextStyle style, double width)
{
    // Written as a negation so that a NaN width gives 0 as well.
    if (text.empty() || !(width > 0))
        return 0;
    auto font = ui::Font::preferredFont(style);
    ui::TextLayout::Options options;
    options.width = width;
    options.numberOfLines = 0;
    options.lineBreakMode = ui::LineBreakMode::WordWrap;
    ui::TextLayout layout(text, *font, options);
    return layout.size().height;
}
