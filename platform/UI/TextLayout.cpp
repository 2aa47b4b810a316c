/*
 * Lays out attributed text with Pango and draws the resulting lines with cairo. Both constructors
 * lead to layOut, which limits the text, applies fonts, colours, wrapping and truncation, and
 * records each line's text and width. The Pango layout is kept alongside, because draw fetches its
 * lines by the same indexes as the recorded ones. Heights and baselines come from the fonts' own
 * metrics, so size, lastBaseline and draw must keep using the same line height, spacing and
 * ascender.
 */
#include <UI/GraphicsContext.h>
#include <UI/TextLayout.h>
#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <pango/pangocairo.h>

namespace ui {

namespace {
// One text-engine context per thread, set so that measurement does not depend on the target: no hinting, no
// metric rounding, 72 units per inch (a unit is a point).
PangoContext* engineContext()
{
    // Built on a thread's first use and then shared by the layouts made on that thread.
    thread_local PangoContext* context = [] {
        PangoFontMap* map = pango_cairo_font_map_get_default();
        PangoContext* ctx = pango_font_map_create_context(map);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(ctx, options);
        cairo_font_options_destroy(options);
        pango_cairo_context_set_resolution(ctx, 72);
        pango_context_set_round_glyph_positions(ctx, FALSE);
        return ctx;
    }();
    return context;
}

// The caller owns the result and must free it.
PangoFontDescription* describe(const Font& font)
{
    PangoFontDescription* desc = pango_font_description_from_string(font.engineDescription().c_str());
    // Replaces any size in the description string. Pango counts 1024 units to the point, so 17
    // points become 17408.
    pango_font_description_set_absolute_size(desc, font.pointSize() * PANGO_SCALE);
    return desc;
}

// Pango colour channels are 16-bit: 0.5 becomes 32768, and values outside 0 to 1 are clamped
// first.
guint16 channel(double v) { return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535)); }
}

TextLayout::TextLayout(const std::string& text, const Font& font, const Options& options)
    : m_font(font), m_options(options)
{
    layOut(AttributedString(text), font, options);
}

TextLayout::TextLayout(const AttributedString& text, const Font& font, const Options& options)
    : m_font(font), m_options(options)
{
    layOut(text, font, options);
}

// Estimates how many characters could ever show, so that long text is not laid out in full for a
// small label. Width 100, a 16-point font and 2 lines give ceil(100 / 1.6) + 1 = 64 per line, and
// 129 in all. Without a line limit or a usable width, only the general cap applies.
size_t TextLayout::characterBudget(const AttributedString& text, const Font& font, const Options& options)
{
    if (options.numberOfLines <= 0 || !std::isfinite(options.width) || options.width < 0)
        return kMaxLaidOutCharacters;
    // The smallest font in any run decides, since it fits the most characters on a line.
    double smallest = font.pointSize();
    for (const auto& run : text.runs())
        if (run.attributes.font)
            smallest = std::min(smallest, run.attributes.font->pointSize());
    // No visible character is narrower than a tenth of its font's size.
    double perLine = std::ceil(options.width / std::max(0.1 * smallest, 0.1)) + 1;
    double budget = perLine * options.numberOfLines + 1;
    // Compared as doubles before the cast, because a value too large for size_t could not be
    // converted.
    return budget < static_cast<double>(kMaxLaidOutCharacters) ? static_cast<size_t>(budget) : kMaxLaidOutCharacters;
}

void TextLayout::layOut(const AttributedString& whole, const Font& font, const Options& options)
{
    // Cut at a character boundary past the budget, the runs clipped with it, and mark the cut.
    AttributedString cut;
    bool wasCut = false;
    {
        size_t budget = characterBudget(whole, font, options);
        const std::string& s = whole.string();
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted. The loop
        // stops on the first byte of the character after the budget: with a budget of 3, "abcde"
        // stops at 3 and keeps "abc", while "abc" runs to its end uncut.
        size_t characters = 0, at = 0;
        for (; at < s.size(); ++at)
            if ((static_cast<uint8_t>(s[at]) & 0xC0) != 0x80 && characters++ == budget)
                break;
        if (at < s.size()) {
            cut = AttributedString(s.substr(0, at) + "\xE2\x80\xA6");
            // Runs starting past the cut are dropped and one that crosses it is shortened:
            // location 2, length 10 and a cut at 5 leave length 3.
            for (const auto& run : whole.runs())
                if (run.location < at)
                    cut.addAttributes(run.location, std::min(run.length, at - run.location), run.attributes);
            wasCut = true;
        }
    }
    const AttributedString& text = wasCut ? cut : whole;

    m_lineHeight = font.lineHeight();
    m_ascender = font.ascender();
    // The tallest font anywhere in the text sets the height of every line, which keeps baselines
    // evenly spaced.
    for (const auto& run : text.runs())
        if (run.attributes.font) {
            m_lineHeight = std::max(m_lineHeight, run.attributes.font->lineHeight());
            m_ascender = std::max(m_ascender, run.attributes.font->ascender());
        }
    m_lines.clear();
    m_truncated = false;
    // Empty text has no lines and no engine layout: size is zero, draw does nothing and
    // lastBaseline gives the ascender.
    if (text.string().empty())
        return;

    PangoLayout* layout = pango_layout_new(engineContext());
    pango_layout_set_text(layout, text.string().data(), static_cast<int>(text.string().size()));
    PangoFontDescription* desc = describe(font);
    pango_layout_set_font_description(layout, desc);
    // The layout keeps its own copy of the description.
    pango_font_description_free(desc);
    PangoAttrList* attrs = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        auto place = [&run](PangoAttribute* a) {
            // Pango attribute ranges are byte offsets with an exclusive end, the same units in
            // which the cut above measures runs.
            a->start_index = static_cast<guint>(run.location);
            a->end_index = static_cast<guint>(run.location + run.length);
            return a;
        };
        if (run.attributes.font) {
            PangoFontDescription* d = describe(*run.attributes.font);
            // The list takes ownership of the attribute, but the attribute copies the description,
            // so the description is still freed here.
            pango_attr_list_insert(attrs, place(pango_attr_font_desc_new(d)));
            pango_font_description_free(d);
        }
        // Text without a run colour gets no attribute and takes the source colour that draw sets.
        // Pango keeps colour and opacity as separate attributes.
        if (auto c = run.attributes.foregroundColor) {
            pango_attr_list_insert(attrs, place(pango_attr_foreground_new(channel(c->red), channel(c->green),
                                                                          channel(c->blue))));
            pango_attr_list_insert(attrs, place(pango_attr_foreground_alpha_new(channel(c->alpha))));
        }
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    // An infinite, NaN or negative width means unconstrained.
    bool finiteWidth = std::isfinite(options.width) && options.width >= 0;
    bool singleLine = options.numberOfLines == 1;
    bool truncating = options.lineBreakMode == LineBreakMode::TruncateHead ||
                      options.lineBreakMode == LineBreakMode::TruncateTail ||
                      options.lineBreakMode == LineBreakMode::TruncateMiddle;
    // A single line that is clipped rather than truncated gets no width, since Pango would wrap
    // it. Its recorded width is limited further down instead.
    if (finiteWidth && !(singleLine && !truncating))
        pango_layout_set_width(layout, static_cast<int>(std::floor(options.width * PANGO_SCALE)));
    // WORD_CHAR breaks between words, and inside a word only when it does not fit on a line by
    // itself.
    pango_layout_set_wrap(layout, options.lineBreakMode == LineBreakMode::CharWrap ? PANGO_WRAP_CHAR
                                                                                  : PANGO_WRAP_WORD_CHAR);
    // How many lines the whole text takes, before truncation.
    int naturalLines = singleLine ? (finiteWidth && truncating ? pango_layout_get_line_count(layout) : 1)
                                  : pango_layout_get_line_count(layout);
    // The natural line count has to be taken before this point, because ellipsizing changes what
    // the layout reports.
    if (singleLine && finiteWidth && truncating) {
        // A single line: everything on one line, shortened to the width.
        PangoEllipsizeMode mode = options.lineBreakMode == LineBreakMode::TruncateHead     ? PANGO_ELLIPSIZE_START
                                  : options.lineBreakMode == LineBreakMode::TruncateMiddle ? PANGO_ELLIPSIZE_MIDDLE
                                                                                           : PANGO_ELLIPSIZE_END;
        pango_layout_set_ellipsize(layout, mode);
    } else if (!singleLine && options.numberOfLines > 0 && naturalLines > options.numberOfLines && truncating) {
        // Over several lines, head truncation is ellipsized at the end, like tail truncation.
        pango_layout_set_ellipsize(layout, options.lineBreakMode == LineBreakMode::TruncateMiddle
                                               ? PANGO_ELLIPSIZE_MIDDLE
                                               : PANGO_ELLIPSIZE_END);
        // A negative height tells Pango a number of lines per paragraph, not a distance.
        pango_layout_set_height(layout, -options.numberOfLines);
    }
    // Text can count as truncated without an ellipsis: three natural lines under a limit of two,
    // in a mode that only wraps, set this too.
    m_truncated = wasCut || pango_layout_is_ellipsized(layout) ||
                  (options.numberOfLines > 0 && naturalLines > options.numberOfLines);

    int count = pango_layout_get_line_count(layout);
    // Needed even after ellipsizing, since Pango's limit applies to each paragraph, and for modes
    // that do not ellipsize at all.
    if (options.numberOfLines > 0)
        count = std::min(count, options.numberOfLines);
    for (int i = 0; i < count; ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, i);
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        Line out;
        out.width = static_cast<double>(logical.width) / PANGO_SCALE;
        if (singleLine && finiteWidth && !truncating)
            out.width = std::min(out.width, options.width);   // clipped
        // Start and length are byte offsets into the laid-out text, which is the shortened copy if
        // the budget cut it.
        size_t start = static_cast<size_t>(line->start_index);
        size_t length = static_cast<size_t>(std::max(0, line->length));
        if (start <= text.string().size())
            out.text = text.string().substr(start, length);
        m_lines.push_back(std::move(out));
    }
    // Hands the layout's only reference to the shared pointer; copies of this object share it, and
    // the last one releases it.
    m_engine = std::shared_ptr<void>(layout, [](void* p) { g_object_unref(p); });
}

// Spacing goes between lines only: three lines of 20 with spacing 4 are 68 high.
Size TextLayout::size() const
{
    double width = 0;
    for (const auto& l : m_lines)
        width = std::max(width, l.width);
    double n = static_cast<double>(m_lines.size());
    double height = n * m_lineHeight + std::max(0.0, n - 1) * m_options.lineSpacing;
    return {width, height};
}

double TextLayout::lastBaseline() const
{
    if (m_lines.empty())
        return m_ascender;
    double n = static_cast<double>(m_lines.size());
    // Three lines of 20 with spacing 4 and ascender 15 put the last baseline at 63.
    return (n - 1) * (m_lineHeight + m_options.lineSpacing) + m_ascender;
}

void TextLayout::draw(GraphicsContext& context, const Rect& rect, const Color& color) const
{
    if (m_lines.empty() || !m_engine)
        return;
    cairo_t* cr = context.cairo();
    auto* layout = static_cast<PangoLayout*>(m_engine.get());
    cairo_save(cr);
    // The context's alpha multiplies the colour's: 0.5 and 0.5 draw at 0.25.
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, std::clamp(color.alpha * context.alpha(), 0.0, 1.0));
    // Each line is placed by our metrics (baselines one line height plus spacing apart), not the engine's.
    double y = rect.y() + m_ascender;
    // Runs over the recorded lines, so layout lines beyond the line limit are not drawn.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        PangoLayoutLine* line = pango_layout_get_line_readonly(layout, static_cast<int>(i));
        if (!line)
            break;
        // Alignment uses the recorded width: a 60-point line centred in 100 starts 20 points in. A
        // line wider than the rectangle gets a negative offset.
        double x = rect.x();
        if (m_options.alignment == TextAlignment::Center)
            x += (rect.width() - m_lines[i].width) / 2;
        else if (m_options.alignment == TextAlignment::Right)
            x += rect.width() - m_lines[i].width;
        // Pango draws a line with its left baseline end at the current point, which is why y
        // starts one ascender below the top.
        cairo_move_to(cr, x, y);
        pango_cairo_show_layout_line(cr, line);
        y += m_lineHeight + m_options.lineSpacing;
    }
    cairo_restore(cr);
}

}
