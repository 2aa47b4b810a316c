// platform/UI/Label.h
#pragma once
#include <UI/AttributedString.h>
#include <UI/Font.h>
#include <UI/TextLayout.h>
#include <UI/View.h>
#include <memory>
#include <optional>
#include <string>

namespace ui {

enum class BaselineAdjustment { AlignBaselines = 0, AlignCenters = 1, None = 2 };

// Read-only text: lines, alignment, truncation and shrinking to fit. The text is drawn vertically centred in the
// bounds. Sizes are the text's extent rounded up to whole pixels of the main screen: one line of the 15-point
// system font measures 18 points at 2x, of the 16-point 19.5.
class Label : public View {
public:
    explicit Label(const Rect& frame = {});
    static std::shared_ptr<Label> create(const Rect& frame = {}) { return std::make_shared<Label>(frame); }

    const std::string& text() const { return m_text; }
    virtual void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return m_attributedText; }
    virtual void setAttributedText(std::optional<AttributedString> text);   // also sets text to its string
    const std::shared_ptr<Font>& font() const { return m_font; }
    void setFont(std::shared_ptr<Font> font);
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    std::optional<Color> highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(std::optional<Color> color) { m_highlightedTextColor = color; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    double lineSpacing() const { return m_lineSpacing; }   // extra space between lines
    void setLineSpacing(double spacing);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumScaleFactor() const { return m_minimumScaleFactor; }
    void setMinimumScaleFactor(double factor);
    BaselineAdjustment baselineAdjustment() const { return m_baselineAdjustment; }
    void setBaselineAdjustment(BaselineAdjustment a) { m_baselineAdjustment = a; }
    double preferredMaxLayoutWidth() const { return m_preferredMaxLayoutWidth; }
    void setPreferredMaxLayoutWidth(double width);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // The font the text is drawn with in the current bounds (smaller than `font` when shrunk to fit).
    std::shared_ptr<Font> effectiveFont() const;
    // The text laid out for a width (infinite: one unbroken line per paragraph) with the given font.
    TextLayout layoutForWidth(double width, const Font& font) const;

    Size sizeThatFits(const Size& size) const override;
    Size intrinsicContentSize() const override;
    double firstBaselineOffsetFromTop() const override;
    double lastBaselineOffsetFromBottom() const override;
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    bool drawsContent() const override { return true; }

private:
    void textChanged();
    Size fittedSize(double width, const Font& font) const;
    double textTop(const TextLayout& layout) const;

    std::string m_text;
    std::optional<AttributedString> m_attributedText;
    std::shared_ptr<Font> m_font;
    Color m_textColor = Color::whiteColor();
    std::optional<Color> m_highlightedTextColor;
    TextAlignment m_alignment = TextAlignment::Natural;
    int m_numberOfLines = 1;
    LineBreakMode m_lineBreakMode = LineBreakMode::TruncateTail;
    double m_lineSpacing = 0;
    bool m_adjustsFontSize = false;
    double m_minimumScaleFactor = 0;
    BaselineAdjustment m_baselineAdjustment = BaselineAdjustment::AlignBaselines;
    double m_preferredMaxLayoutWidth = 0;
    bool m_enabled = true;
    bool m_highlighted = false;
};

}
