/*
 * Measures and draws text through a TextLayout that is built afresh from the label's settings on
 * each call. Drawing and the baseline offsets use effectiveFont, which may be smaller than the set
 * font, and textTop, so that they agree on where the text lies. The fitted and intrinsic sizes use
 * the set font unshrunk. Setters that can change the text's extent go through textChanged; those
 * that only change its look ask for a redraw.
 */
#include <UI/GraphicsContext.h>
#include <UI/Label.h>
#include <UI/Screen.h>
#include <cmath>
#include <limits>

namespace ui {

namespace {
constexpr double kUnbounded = std::numeric_limits<double>::infinity();
}

Label::Label(const Rect& frame) : View(frame), m_font(Font::systemFont(17))
{
    setUserInteractionEnabled(false);
    setOpaque(false);
    setContentMode(ContentMode::Redraw);
}

void Label::textChanged()
{
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
    Layer::noteChange();
}

void Label::setText(const std::string& text)
{
    m_attributedText.reset();
    if (m_text == text)
        return;
    m_text = text;
    textChanged();
}

void Label::setAttributedText(std::optional<AttributedString> text)
{
    m_attributedText = std::move(text);
    // The plain string mirrors the attributed one, so the checks for empty text elsewhere work for
    // both kinds.
    m_text = m_attributedText ? m_attributedText->string() : std::string();
    textChanged();
}

void Label::setFont(std::shared_ptr<Font> font)
{
    // Other methods dereference the font without a check, so null is replaced by the default here.
    m_font = font ? std::move(font) : Font::systemFont(17);
    textChanged();
}

void Label::setTextColor(const Color& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a)
{
    m_alignment = a;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    // Zero means no limit on lines; negative counts are folded into it.
    m_numberOfLines = std::max(0, lines);
    textChanged();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    textChanged();
}

void Label::setLineSpacing(double spacing)
{
    m_lineSpacing = std::max(0.0, spacing);
    textChanged();
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    m_adjustsFontSize = on;
    textChanged();
}

void Label::setMinimumScaleFactor(double f)
{
    m_minimumScaleFactor = std::clamp(f, 0.0, 1.0);
    textChanged();
}

void Label::setPreferredMaxLayoutWidth(double width)
{
    m_preferredMaxLayoutWidth = std::max(0.0, width);
    // Only the intrinsic size reads this width, so nothing has to be redrawn.
    invalidateIntrinsicContentSize();
}

void Label::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

TextLayout Label::layoutForWidth(double width, const Font& font) const
{
    TextLayout::Options options;
    options.width = width > 0 ? width : kUnbounded;
    options.numberOfLines = m_numberOfLines;
    options.lineBreakMode = m_lineBreakMode;
    options.alignment = m_alignment;
    options.lineSpacing = m_lineSpacing;
    if (m_attributedText) {
        if (auto style = m_attributedText->paragraphStyle()) {
            // The larger spacing wins: with 2 on the label, a style of 5 gives 5 and a style of 1
            // leaves 2. A style's alignment, when set, replaces the label's.
            options.lineSpacing = std::max(options.lineSpacing, style->lineSpacing);
            if (style->alignment)
                options.alignment = *style->alignment;
        }
        return TextLayout(*m_attributedText, font, options);
    }
    return TextLayout(m_text, font, options);
}

std::shared_ptr<Font> Label::effectiveFont() const
{
    double width = bounds().width();
    // Shrinking needs both the flag and a minimum scale above zero, and the scale is zero by
    // default.
    if (!m_adjustsFontSize || m_minimumScaleFactor <= 0 || width <= 0 || m_text.empty())
        return m_font;
    // Largest size, in steps of a tenth of a point, at which the text fits the width in the lines allowed.
    double full = m_font->pointSize();
    double smallest = full * m_minimumScaleFactor;
    auto fits = [&](double size) {
        auto font = m_font->withSize(size);
        // A single line is measured with no width limit, so its full extent is compared with the
        // bounds; the small margin absorbs rounding. Several lines fit when the layout drops
        // nothing.
        if (m_numberOfLines == 1)
            return layoutForWidth(kUnbounded, *font).size().width <= width + 1e-9;
        return !layoutForWidth(width, *font).isTruncated();
    };
    if (fits(full))
        return m_font;
    // From 16 points with a minimum scale of 0.7, the sizes tried are 15.9, 15.8 and so on down to
    // 11.3. If none fits, 11.2 is returned whether or not the text fits at that size. Rounding at
    // each step keeps the sizes on tenths instead of letting errors add up. Each step lays the
    // text out again.
    for (double size = std::floor(full * 10 - 1) / 10; size > smallest; size = std::round(size * 10 - 1) / 10)
        if (fits(size))
            return m_font->withSize(size);
    return m_font->withSize(smallest);
}

Size Label::fittedSize(double width, const Font& font) const
{
    if (m_text.empty())
        return {0, 0};
    Size s = layoutForWidth(width, font).size();
    auto screen = Screen::mainScreen();
    return {screen->ceilToPixels(s.width), screen->ceilToPixels(s.height)};
}

Size Label::sizeThatFits(const Size& size) const
{
    return fittedSize(size.width > 0 ? size.width : kUnbounded, *m_font);
}

// One line asks for its natural width. With more lines the height depends on the wrapping width:
// the preferred width comes first, then the current bounds, and with neither the text is not
// wrapped.
Size Label::intrinsicContentSize() const
{
    double width = kUnbounded;
    if (m_numberOfLines != 1) {
        if (m_preferredMaxLayoutWidth > 0)
            width = m_preferredMaxLayoutWidth;
        else if (bounds().width() > 0)
            width = bounds().width();
    }
    return fittedSize(width, *m_font);
}

double Label::textTop(const TextLayout& layout) const
{
    // The text block is centred vertically in the bounds (never above the top).
    double h = layout.size().height;
    // Text 18 high in bounds 40 high starts 11 below the top; text taller than the bounds starts
    // at the top and runs past the bottom.
    return bounds().y() + std::max(0.0, (bounds().height() - h) / 2);
}

double Label::firstBaselineOffsetFromTop() const
{
    auto font = effectiveFont();
    if (bounds().height() <= 0)
        return font->ascender();
    TextLayout layout = layoutForWidth(bounds().width(), *font);
    // textTop is in the bounds' coordinates, so their origin is taken off to leave a distance from
    // the top edge.
    return textTop(layout) - bounds().y() + layout.firstBaseline();
}

double Label::lastBaselineOffsetFromBottom() const
{
    auto font = effectiveFont();
    TextLayout layout = layoutForWidth(bounds().width(), *font);
    if (bounds().height() <= 0)
        return font->descender();
    return bounds().maxY() - (textTop(layout) + layout.lastBaseline());
}

void Label::drawRect(GraphicsContext& context, const Rect&)
{
    if (m_text.empty())
        return;
    auto font = effectiveFont();
    TextLayout layout = layoutForWidth(bounds().width(), *font);
    // Disabled grey takes precedence over highlighting, and highlighting changes nothing unless
    // its colour is set.
    Color color = !m_enabled ? Color::grayColor()
                  : m_highlighted && m_highlightedTextColor ? *m_highlightedTextColor
                                                           : m_textColor;
    Rect area{bounds().x(), textTop(layout), bounds().width(), layout.size().height};
    layout.draw(context, area, color);
}

}
