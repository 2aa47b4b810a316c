/*
 * Builds fonts from a system size, a face name or a text style, and turns them into names and
 * widths. The factories lead to the one constructor, which only records family, size, weight and
 * slant; measuring is left to TextLayout. Variants are made on a new object, so a font already
 * handed out keeps its values.
 */
#include <UI/Font.h>
#include <UI/TextLayout.h>
#include <cstdio>

namespace ui {

namespace {
constexpr const char* kSystemFamily = "DejaVu Sans Condensed";

// Regular gives an empty string, which both callers take to mean that no weight is written. A
// value outside the enumeration ends the same way.
const char* weightName(FontWeight w)
{
    switch (w) {
    case FontWeight::UltraLight: return "Ultra-Light";
    case FontWeight::Thin: return "Thin";
    case FontWeight::Light: return "Light";
    case FontWeight::Regular: return "";
    case FontWeight::Medium: return "Medium";
    case FontWeight::Semibold: return "Semi-Bold";
    case FontWeight::Bold: return "Bold";
    case FontWeight::Heavy: return "Heavy";
    case FontWeight::Black: return "Black";
    }
    return "";
}
}

// Zero, negative and NaN sizes all become 0, since none of them compares greater than 0; the
// metrics derived from the size are then 0 too.
Font::Font(std::string family, double pointSize, FontWeight weight, bool italic)
    : m_family(std::move(family)), m_size(pointSize > 0 ? pointSize : 0.0), m_weight(weight), m_italic(italic)
{
}

std::shared_ptr<Font> Font::systemFont(double size, FontWeight weight)
{
    return std::make_shared<Font>(kSystemFamily, size, weight);
}

std::shared_ptr<Font> Font::monospacedDigitSystemFont(double size, FontWeight weight)
{
    auto font = systemFont(size, weight);
    // The constructor has no parameter for this flag, so it is set here while nobody else holds
    // the font yet.
    font->m_monoDigits = true;
    return font;
}

// The match is exact and case-sensitive, and an unlisted name gives null, so callers must check
// the result. For example, "DejaVuSans-Bold" gives the family "DejaVu Sans" in Bold.
std::shared_ptr<Font> Font::fontWithName(const std::string& name, double size)
{
    struct Known {
        const char* name;
        const char* family;
        FontWeight weight;
        bool italic;
    };
    // Several spellings may lead to one face. The system names refer to kSystemFamily, so they
    // stay in step with systemFont if that family changes.
    static const Known known[] = {
        {"DejaVu Sans", "DejaVu Sans", FontWeight::Regular, false},
        {"DejaVuSans", "DejaVu Sans", FontWeight::Regular, false},
        {"DejaVuSans-Bold", "DejaVu Sans", FontWeight::Bold, false},
        {"DejaVuSans-Oblique", "DejaVu Sans", FontWeight::Regular, true},
        {"DejaVuSans-BoldOblique", "DejaVu Sans", FontWeight::Bold, true},
        {"DejaVu Sans Condensed", "DejaVu Sans Condensed", FontWeight::Regular, false},
        {"DejaVuSansCondensed", "DejaVu Sans Condensed", FontWeight::Regular, false},
        {"DejaVuSansCondensed-Bold", "DejaVu Sans Condensed", FontWeight::Bold, false},
        {"DejaVu Sans Mono", "DejaVu Sans Mono", FontWeight::Regular, false},
        {"DejaVuSansMono", "DejaVu Sans Mono", FontWeight::Regular, false},
        {"DejaVuSansMono-Bold", "DejaVu Sans Mono", FontWeight::Bold, false},
        {"DejaVu Serif", "DejaVu Serif", FontWeight::Regular, false},
        {"DejaVuSerif", "DejaVu Serif", FontWeight::Regular, false},
        {"DejaVuSerif-Bold", "DejaVu Serif", FontWeight::Bold, false},
        {"DejaVuSerif-Italic", "DejaVu Serif", FontWeight::Regular, true},
        {".SystemFont", kSystemFamily, FontWeight::Regular, false},
        {".SystemFont-Medium", kSystemFamily, FontWeight::Medium, false},
        {".SystemFont-Semibold", kSystemFamily, FontWeight::Semibold, false},
        {".SystemFont-Bold", kSystemFamily, FontWeight::Bold, false},
    };
    for (const auto& k : known)
        if (name == k.name)
            return std::make_shared<Font>(k.family, size, k.weight, k.italic);
    return nullptr;
}

double Font::pointSizeForTextStyle(TextStyle style)
{
    switch (style) {
    case TextStyle::Title1: return 30;
    case TextStyle::Title2: return 24;
    case TextStyle::Title3: return 19;
    case TextStyle::Headline: return 16;
    case TextStyle::Body: return 16;
    case TextStyle::Callout: return 15;
    case TextStyle::Subheadline: return 15;
    case TextStyle::Footnote: return 13;
    case TextStyle::Caption1: return 14;
    case TextStyle::Caption2: return 13;
    }
    // Reached only by a value outside the enumeration, which gets the body size.
    return 16;
}

std::shared_ptr<Font> Font::preferredFont(TextStyle style)
{
    // Headline and Body are both 16 points, so the weight alone sets them apart.
    FontWeight weight = style == TextStyle::Headline ? FontWeight::Semibold : FontWeight::Regular;
    return systemFont(pointSizeForTextStyle(style), weight);
}

// Copying keeps family, weight, slant and the digit flag. The copy does not pass through the size
// check of the main constructor, so the check is repeated here.
std::shared_ptr<Font> Font::withSize(double size) const
{
    auto f = std::make_shared<Font>(*this);
    f->m_size = size > 0 ? size : 0.0;
    return f;
}

// Parts are joined with hyphens: "DejaVu Sans" in Bold italic gives "DejaVu Sans-Bold-Italic", in
// Regular upright just "DejaVu Sans".
std::string Font::fontName() const
{
    std::string name = m_family;
    std::string w = weightName(m_weight);
    if (!w.empty())
        name += "-" + w;
    if (m_italic)
        name += "-Italic";
    return name;
}

// The same parts joined with spaces, as in "DejaVu Sans Bold Italic"; the point size is not part
// of the string.
std::string Font::engineDescription() const
{
    std::string d = m_family;
    std::string w = weightName(m_weight);
    if (!w.empty())
        d += " " + w;
    if (m_italic)
        d += " Italic";
    return d;
}

double Font::widthOfString(const std::string& text) const
{
    TextLayout::Options options;
    // One clipped line keeps wrapping and an ellipsis out of the measured width.
    options.numberOfLines = 1;
    options.lineBreakMode = LineBreakMode::Clip;
    return TextLayout(text, *this, options).size().width;
}

}
