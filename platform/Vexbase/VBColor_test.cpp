/*
 * Checks both outcomes of reading colour text: a colour with the error left unset, or no colour
 * with an error.
 */
#include <Vexbase/VBColor.h>

#include <gtest/gtest.h>

TEST(VBColor, HexTextGivesAColourOrAnError)
{
    core::ErrorPtr error;
    auto red = colorWithHexValue("#FF0000", &error);
    ASSERT_TRUE(red);
    EXPECT_EQ(*red, ui::Color(1, 0, 0, 1));
    EXPECT_FALSE(error);
    for (const char* bad : {"", "#", "#GG0000", "#FF00", "red"}) {
        // Fresh for each text, so an earlier error cannot satisfy the checks.
        core::ErrorPtr e;
        EXPECT_FALSE(colorWithHexValue(bad, &e)) << bad;
        ASSERT_TRUE(e) << bad;
        EXPECT_EQ(e->domain(), kVBColorErrorDomain);
        EXPECT_EQ(e->code(), 1);
    }
}
