// platform/UI/TextLayout.h
#pragma once
#include <UI/AttributedString.h>
#include <UI/Color.h>
#include <UI/Font.h>
#include <UI/Geometry.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace ui {

class GraphicsContext;

enum class LineBreakMode { WordWrap = 0, CharWrap = 1, Clip = 2, TruncateHead = 3, TruncateTail = 4, TruncateMiddle = 5 };

// Lays text out in lines: breaks them at the width, limits their number and truncates, then measures and draws
// them. Text longer than its lines could ever show (at most kMaxLaidOutCharacters) is cut with an ellipsis
// before layout, so that any text, however long and unbreakable, is laid out in bounded time. Advances come from the text engine; each line is the largest font's line height tall, lines are
// lineSpacing apart, and the first baseline lies one ascender below the top.
class TextLayout {
public:
    struct Options {
        double width = std::numeric_limits<double>::infinity();
        int numberOfLines = 1;   // 0: as many as needed
        LineBreakMode lineBreakMode = LineBreakMode::TruncateTail;
        TextAlignment alignment = TextAlignment::Natural;
        double lineSpacing = 0;
    };
    struct Line {
        std::string text;   // the part of the source text the line shows (a truncated line shows less of it)
        double width = 0;
    };

    static constexpr size_t kMaxLaidOutCharacters = 1000;

    TextLayout(const std::string& text, const Font& font, const Options& options);
    TextLayout(const AttributedString& text, const Font& font, const Options& options);

    const std::vector<Line>& lines() const { return m_lines; }
    size_t lineCount() const { return m_lines.size(); }
    bool isTruncated() const { return m_truncated; }   // some text did not fit the lines allowed
    double lineHeight() const { return m_lineHeight; }
    double ascender() const { return m_ascender; }
    // Unrounded extent: widest line, and lines x line height + the spacing between them.
    Size size() const;
    double firstBaseline() const { return m_ascender; }
    double lastBaseline() const;

    // Draws the lines into rect (top-aligned; each line placed by the alignment within rect's width).
    void draw(GraphicsContext& context, const Rect& rect, const Color& color) const;

private:
    // The most characters the lines could show: lines x width over the narrowest advance, or the cap.
    static size_t characterBudget(const AttributedString& text, const Font& font, const Options& options);
    void layOut(const AttributedString& text, const Font& font, const Options& options);

    std::shared_ptr<void> m_engine;   // the text engine's layout, kept for drawing
    Font m_font;
    Options m_options;
    std::vector<Line> m_lines;
    double m_lineHeight = 0;
    double m_ascender = 0;
    bool m_truncated = false;
};

}
