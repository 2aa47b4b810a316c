/*
 * Holds the fixed measurements of the accessory row and looks them up by kind and device variant.
 * The records lie in one array, two per kind with the compact one first, and record() turns its
 * two arguments into an index. The array is built on the first lookup and the references handed
 * out stay valid afterwards.
 */
#include <battery/CHZUIAccessoryLayout.h>

namespace {
using L = CHZUIAccessoryLayout;
// Zero size, which marks a title or a second gauge as left out.
constexpr ui::Rect none{};

// Always sets the name; image entries written as {} keep an empty optional and a zero rectangle
// instead.
L::Image image(const char* name, ui::Rect rect) { return {std::string(name), rect}; }

const L* table()
{
    PWRGFontDescriptor* title = &PWRGFonts::accessoryTitle();
    const char* lc = "Earbud_L_compact-r227";
    const char* rc = "Earbud_R_compact-r227";
    const char* lr = "Earbud_L_regular-r227";
    const char* rr = "Earbud_R_regular-r227";
    // The order of the records is the lookup key, so a new kind needs its pair at the matching
    // place and a larger kKindCount. The -0.0 entries must stay floating point: an integer -0 is
    // plain 0 and would lose the sign that makes x count from the right edge. The power-glance
    // gauges mirror each other: in compact kind 6 one starts at 1 and the other ends at 102 + 33 =
    // 135 of 136.
    static const L records[L::kKindCount * 2] = {
        // 0: titled single device
        {{136, 46}, false, {2, 2, 132, 20}, title, {{{2, 20.5, 132, 17.5}, 1}, {none, 0}}, {{}, {}}},
        {{156, 52}, false, {2, 2, 152, 22}, title, {{{2, 22.5, 152, 19.5}, 1}, {none, 0}}, {{}, {}}},
        // 1: untitled single device
        {{136, 20.5}, false, none, title, {{{2, 0, 132, 17.5}, 1}, {none, 0}}, {{}, {}}},
        {{156, 22.5}, false, none, title, {{{2, 0, 152, 22.5}, 1}, {none, 0}}, {{}, {}}},
        // 2: both earbuds
        {{136, 34}, true, none, title, {{{0, 4, 97, 32}, 2}, {{0, 19.5, 97, 32}, 2}},
         {image("earbudL.png", {-14, 8.5, 12, 24}), image("earbudR.png", {-0.0, 8.5, 12, 24})}},
        {{156, 38}, true, none, title, {{{0, 4, 110, 36}, 2}, {{0, 20.5, 110, 36}, 2}},
         {image("earbudL.png", {-15, 9.5, 12, 24}), image("earbudR.png", {-1, 9.5, 12, 24})}},
        // 3: one earbud part or the case
        {{136, 34}, true, none, title, {{{0, 10, 97, 32}, 2}, {none, 0}},
         {image("earbudL.png", {-14, 8.5, 12, 24}), image("earbudR.png", {-0.0, 8.5, 12, 24})}},
        {{156, 38}, true, none, title, {{{0, 11, 110, 38}, 2}, {none, 0}},
         {image("earbudL.png", {-15, 9.5, 12, 24}), image("earbudR.png", {-1, 9.5, 12, 24})}},
        // 4: titled ring (power glance)
        {{136, 47.5}, false, {41, 5, 93, 39}, title, {{{1, 9.5, 33, 33}, 5}, {none, 0}}, {{}, {}}},
        {{156, 53.5}, false, {47, 4, 107, 49}, title, {{{1, 9, 38, 38}, 5}, {none, 0}}, {{}, {}}},
        // 5: untitled ring
        {{136, 20.5}, false, none, title, {{{2, 0, 132, 17.5}, 5}, {none, 0}}, {{}, {}}},
        {{156, 22.5}, false, none, title, {{{2, 0, 152, 22.5}, 5}, {none, 0}}, {{}, {}}},
        // 6: both earbuds (power glance)
        {{136, 47.5}, true, none, title, {{{1, 9.5, 33, 33}, 6}, {{102, 9.5, 33, 33}, 6}},
         {image(lc, {51, 9.5, 17, 33}), image(rc, {68, 9.5, 17, 33})}},
        {{156, 53.5}, true, none, title, {{{1, 9, 38, 38}, 6}, {{117, 9, 38, 38}, 6}},
         {image(lr, {58, 9, 20, 38}), image(rr, {78, 9, 20, 38})}},
        // 7: a left earbud or the case (power glance)
        {{136, 47.5}, true, none, title, {{{1, 9.5, 33, 33}, 6}, {none, 0}},
         {image(lc, {51, 9.5, 17, 33}), image(rc, {68, 9.5, 17, 33})}},
        {{156, 53.5}, true, none, title, {{{1, 9, 38, 38}, 6}, {none, 0}},
         {image(lr, {58, 9, 20, 38}), image(rr, {78, 9, 20, 38})}},
        // 8: a lone right earbud (power glance), its gauge on the right
        {{136, 47.5}, true, none, title, {{{102, 9.5, 33, 33}, 6}, {none, 0}},
         {image(lc, {51, 9.5, 17, 33}), image(rc, {68, 9.5, 17, 33})}},
        {{156, 53.5}, true, none, title, {{{117, 9, 38, 38}, 6}, {none, 0}},
         {image(lr, {58, 9, 20, 38}), image(rr, {78, 9, 20, 38})}},
    };
    return records;
}
}

const CHZUIAccessoryLayout& CHZUIAccessoryLayout::record(int kind, int64_t deviceVariant)
{
    // Out-of-range kinds go to the nearest end: -3 reads kind 0 and 12 reads kind 8.
    int k = kind < 0 ? 0 : (kind >= kKindCount ? kKindCount - 1 : kind);
    // Kind 6 with variant 2 gives 2 * 6 + 1 = 13, the regular record of that kind.
    return table()[2 * k + (deviceVariant == 0 ? 0 : 1)];
}
