// platform/UI/Font.h
#pragma once
#include <memory>
#include <string>

namespace ui {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// The text styles of the wrist's type scale.
enum class TextStyle { Title1, Title2, Title3, Headline, Body, Callout, Subheadline, Footnote, Caption1, Caption2 };

// A typeface at a size. Glyphs are drawn and advanced from the installed DejaVu faces; the vertical metrics follow
// one fixed rule for every face (ascender 0.952 and descender 0.241 of the point size, no extra leading), so line
// heights are the same on every machine: a 15-point line is 17.895 points, 18 once rounded to 2x pixels.
class Font {
public:
    Font(std::string family, double pointSize, FontWeight weight, bool italic = false);

    static std::shared_ptr<Font> systemFont(double size, FontWeight weight = FontWeight::Regular);
    static std::shared_ptr<Font> boldSystemFont(double size) { return systemFont(size, FontWeight::Bold); }
    static std::shared_ptr<Font> monospacedDigitSystemFont(double size, FontWeight weight = FontWeight::Regular);
    // Named faces: the DejaVu families by name ("DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", with
    // "-Bold", "-Oblique", "-BoldOblique" suffixes) and the system face names. Absent for any other name.
    static std::shared_ptr<Font> fontWithName(const std::string& name, double size);
    static std::shared_ptr<Font> preferredFont(TextStyle style);
    static double pointSizeForTextStyle(TextStyle style);

    std::shared_ptr<Font> withSize(double size) const;
    const std::string& familyName() const { return m_family; }
    std::string fontName() const;
    double pointSize() const { return m_size; }
    FontWeight weight() const { return m_weight; }
    bool isItalic() const { return m_italic; }
    bool isMonospacedDigits() const { return m_monoDigits; }

    double ascender() const { return m_size * kAscender; }
    double descender() const { return m_size * kDescender; }   // positive: below the baseline
    double lineHeight() const { return ascender() + descender(); }
    double capHeight() const { return m_size * 0.7; }
    double xHeight() const { return m_size * 0.52; }

    // Width of the text in one line (advances from the face).
    double widthOfString(const std::string& text) const;

    // Description for the text engine ("Family Weight Size").
    std::string engineDescription() const;

    static constexpr double kAscender = 0.952;
    static constexpr double kDescender = 0.241;

    bool operator==(const Font& o) const
    {
        return m_family == o.m_family && m_size == o.m_size && m_weight == o.m_weight && m_italic == o.m_italic;
    }

private:
    std::string m_family;
    double m_size;
    FontWeight m_weight;
    bool m_italic;
    bool m_monoDigits = false;
};

}
