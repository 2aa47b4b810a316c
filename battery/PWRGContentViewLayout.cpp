/*
 * Keeps the glance's four layouts in one static table and picks one from a layout type and device
 * variant. Callers get references into that table, so two lookups with the same result can be
 * compared by address. The row order is tied to the index arithmetic in forType.
 */
#include <battery/PWRGContentViewLayout.h>

namespace {
const PWRGContentViewLayout* table()
{
    static const PWRGContentViewLayout records[PWRGContentViewLayout::kRecordCount] = {
        // type 0, compact
        {{}, 30.5, 4, {17.25, 42.25}, {2, 88.5}, &PWRGFonts::percentageNumber(), &PWRGFonts::percentSign(),
         {2, 107}, &PWRGFonts::statusText(), {0.5, -3, 135, 41}, {1, 0, 135, 19}, 15, 13.5},
        // type 0, regular
        {{}, 35, 4, {18.5, 48.5}, {2, 101.5}, &PWRGFonts::percentageNumber(), &PWRGFonts::percentSignType0Regular(),
         {0.5, 120}, &PWRGFonts::statusText(), {0.5, -3, 155, 44}, {1, 0, 155, 21}, 15, 14.5},
        // type 1, compact: no status line
        {{}, 30.5, 4, {17.25, 44.25}, {36.5, 57.5}, &PWRGFonts::percentageNumber(), &PWRGFonts::percentSign(),
         {0, 0}, nullptr, {0.5, 67.5, 135, 41}, {1, 0, 135, 19}, 15, 13.5},
        // type 1, regular: no status line
        {{}, 35, 4, {18.5, 51}, {40, 66.5}, &PWRGFonts::percentageNumber(), &PWRGFonts::percentSign(),
         {0, 0}, nullptr, {0.5, 78.5, 155, 44}, {1, 0, 155, 21}, 15, 14.5},
    };
    return records;
}
}

const PWRGContentViewLayout& PWRGContentViewLayout::record(int index)
{
    // The index is used unchecked, so it must lie from 0 to 3.
    return table()[index];
}

const PWRGContentViewLayout& PWRGContentViewLayout::forType(uint64_t layoutType, int64_t deviceVariant)
{
    int type = layoutType == 0 ? 0 : 1;
    int variant = deviceVariant == 0 ? 0 : 1;
    // Type 5 with variant 3 becomes 1 and 1, giving row 1 * 2 + 1 = 3.
    return record(type * 2 + variant);
}
