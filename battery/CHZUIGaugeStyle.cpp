/*
 * Holds the fixed measurements, fonts and offsets of the gauge styles and looks them up by style
 * and device variant. Each style has a compact and then a regular record in one array built on the
 * first lookup. Which rectangles and centres are left at zero decides what kind of gauge a record
 * describes.
 */
#include <battery/CHZUIGaugeStyle.h>

namespace {
using S = CHZUIGaugeStyle;
constexpr ui::Rect none{};

const S* table()
{
    PWRGFontDescriptor* small = &PWRGFonts::gaugeSmallText();
    PWRGFontDescriptor* text = &PWRGFonts::gaugeText();
    // Copied into the glyph styles; ring records hold no name, so the view model sets no charging
    // image for them.
    std::optional<std::string> bolt = std::string(S::kChargingGlyphName);
    // A ring is recognised by its non-zero centre, so that field must stay zero in glyph styles.
    // The centre is half the diameter, 16.5 for 33 and 19 for 38, which puts the ring's corner at
    // the slot's origin. Ring records repeat their percent entry because the caller still picks
    // one by charging.
    static const S records[S::kStyleCount * 2] = {
        // 0: no gauge
        {}, {},
        // 1: glyph, small percent
        {{0, 0, 24.5, 20.5}, 0, 0, {}, bolt, {29.5, 5, 6, 11}, {{}, {}},
         {{small, {31.5, 2, 40, 16.5}}, {small, {38.5, 2, 40, 16.5}}}, false, {-2, -5.5}},
        {{0, 0, 24.5, 20.5}, 0, 0, {}, bolt, {29.5, 5, 6, 11}, {{}, {}},
         {{small, {31, 2, 44, 16.5}}, {small, {39.5, 2, 48, 16.5}}}, false, {-1, -5}},
        // 2: glyph, small monogram and right-aligned percent
        {{0, 0, 24.5, 20.5}, 0, 0, {}, bolt, {29.5, 5, 6, 11},
         {{small, {31.5, 2, 20, 16.5}}, {small, {40.5, 2, 20, 16.5}}},
         {{small, {-10, 2, 44, 16.5}}, {small, {-1, 2, 44, 16.5}}}, false, {0, -1.5}},
        {{0, 0, 24.5, 20.5}, 0, 0, {}, bolt, {29.5, 5, 6, 11},
         {{small, {32.5, 2.5, 44, 16.5}}, {small, {40.5, 2.5, 44, 16.5}}},
         {{small, {-22, 2.5, 44, 16.5}}, {small, {-14, 2.5, 48, 16.5}}}, false, {1, -0.5}},
        // 3: glyph, percent
        {{2, 0, 24.5, 20.5}, 0, 0, {}, bolt, {31.5, 5, 6, 11}, {{}, {}},
         {{text, {30.5, 1, 40, 16.5}}, {text, {40.5, 1, 40, 16.5}}}, false, {-2, -5.5}},
        {{1, 0, 24.5, 20.5}, 0, 0, {}, bolt, {31.5, 5, 6, 11}, {{}, {}},
         {{text, {30.5, 1.5, 44, 16.5}}, {text, {41.5, 1.5, 48, 16.5}}}, false, {-1, -5}},
        // 4: glyph, monogram and right-aligned percent
        {{2, 0, 24.5, 20.5}, 0, 0, {}, bolt, {31.5, 5, 6, 11},
         {{text, {33, 1, 20, 16.5}}, {text, {42, 1, 20, 16.5}}},
         {{text, {-16, 1, 44, 16.5}}, {text, {-7, 1, 44, 16.5}}}, false, {0, -1.5}},
        {{1, 0, 24.5, 20.5}, 0, 0, {}, bolt, {31.5, 5, 6, 11},
         {{text, {33, 2.5, 44, 16.5}}, {text, {43, 2.5, 44, 16.5}}},
         {{text, {-22, 2.5, 48, 16.5}}, {text, {-14, 2.5, 48, 16.5}}}, false, {1, -0.5}},
        // 5: ring with the number
        {none, 33, 3, {16.5, 16.5}, std::nullopt, none, {{}, {}},
         {{text, {0, 0, 33, 33}}, {text, {0, 0, 33, 33}}}, true, {-2, -5.5}},
        {none, 38, 3.5, {19, 19}, std::nullopt, none, {{}, {}},
         {{text, {0, 0, 38, 38}}, {text, {0, 0, 38, 38}}}, true, {-1, -5}},
        // 6: ring with the number and a monogram beside it
        {none, 33, 3, {16.5, 16.5}, std::nullopt, none, {{text, {39, 0, 33, 33}}, {text, {-14, 0, 33, 33}}},
         {{text, {0, 0, 33, 33}}, {text, {0, 0, 33, 33}}}, true, {0, 0}},
        {none, 38, 3.5, {19, 19}, std::nullopt, none, {{text, {44, 0, 38, 38}}, {text, {-16, 0, 38, 38}}},
         {{text, {0, 0, 38, 38}}, {text, {0, 0, 38, 38}}}, true, {0, 0}},
    };
    return records;
}
}

const CHZUIGaugeStyle& CHZUIGaugeStyle::record(uint32_t style, int64_t deviceVariant)
{
    // An unknown style falls back to 0, which draws nothing: 9 reads as style 0, not as the last
    // style.
    uint32_t s = style < uint32_t(kStyleCount) ? style : 0;
    // Style 5 with variant 0 gives index 10, the compact ring; any other variant gives 11.
    return table()[2 * s + (deviceVariant == 0 ? 0 : 1)];
}
