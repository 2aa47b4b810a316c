/*
 * Sets up a word-wrapping label with no line limit, and derives spacing for stacked text from font
 * metrics.
 */
#include <Zestor/ZUICHyphenatedLabel.h>

#include <algorithm>

ZUICHyphenatedLabel::ZUICHyphenatedLabel(const ui::Rect& frame) : ui::Label(frame)
{
    setNumberOfLines(0);
    setLineBreakMode(ui::LineBreakMode::WordWrap);
}

void ZUICHyphenatedLabel::setHyphenationFactor(double factor)
{
    m_hyphenationFactor = std::clamp(factor, 0.0, 1.0);
    setNeedsDisplay();
}

ui::EdgeInsets ZUICHyphenatedLabel::contentInsetsFromFonts() const
{
    // A label without a font is measured with the body style's font.
    const auto& f = font() ? *font() : *ui::Font::preferredFont(ui::TextStyle::Body);
    return {f.ascender() - f.capHeight(), 0, f.descender(), 0};
}

double _ZUICLeadingCalculation(ui::TextStyle style, double minimum, double maximum)
{
    // A line height of 20 gives 40, which a minimum of 44 raises to 44. The maximum is applied
    // last, so a maximum of 42 would then win.
    double leading = 2 * ui::Font::preferredFont(style)->lineHeight();
    leading = std::max(leading, minimum);
    if (maximum > 0)
        leading = std::min(leading, maximum);
    return leading;
}
