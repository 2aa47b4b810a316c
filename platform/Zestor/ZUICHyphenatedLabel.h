// platform/Zestor/ZUICHyphenatedLabel.h
#pragma once
#include <UI/Font.h>
#include <UI/Geometry.h>
#include <UI/Label.h>

// A label that hyphenates long words rather than leaving ragged lines (how willing it is: the hyphenation
// factor, 0 never to 1 always), and reports how far its font's line box reaches beyond the glyphs at the top
// (above the cap height) and the bottom (below the baseline) so that stacked labels can be set glyph to glyph.
class ZUICHyphenatedLabel : public ui::Label {
public:
    explicit ZUICHyphenatedLabel(const ui::Rect& frame = {});

    double hyphenationFactor() const { return m_hyphenationFactor; }
    void setHyphenationFactor(double factor);
    ui::EdgeInsets contentInsetsFromFonts() const;

private:
    double m_hyphenationFactor = 1.0;
};

// The distance from one row's baseline to the next for a text style: two line heights of the style's font,
// held between minimum and maximum (a maximum of 0 sets no upper limit).
double _ZUICLeadingCalculation(ui::TextStyle style, double minimum, double maximum);
