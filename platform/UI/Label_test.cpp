/*
 * Pins down how labels measure, wrap, shrink and place their text, and how the layout engine
 * bounds very long input. The fixture sets a main screen of scale 2 for each test, because fitted
 * sizes are rounded up to its pixels, here half points. Most tests build labels through one helper
 * and compare sizes with line heights worked out by hand; the last one drives TextLayout directly.
 */
#include <UI/Label.h>
#include <UI/Screen.h>
#include <UI/TextLayout.h>
#include <gtest/gtest.h>

using namespace ui;

namespace {
class LabelTest : public ::testing::Test {
protected:
    void SetUp() override { Screen::setMainScreen(std::make_shared<Screen>(Screen::kRegularSize, 2.0)); }
    void TearDown() override { Screen::setMainScreen(nullptr); }

    static std::shared_ptr<Label> make(double size, int lines, double width, const std::string& text)
    {
        // The height starts at zero; the sizes measured by these tests depend on the width, the
        // font and the line limit.
        auto label = std::make_shared<Label>(Rect{0, 0, width, 0});
        label->setFont(Font::systemFont(size));
        label->setNumberOfLines(lines);
        label->setTextAlignment(TextAlignment::Center);
        label->setText(text);
        return label;
    }
};

const std::string kLong = "Keep your watch still on a flat surface while the diagnostics run to the end";
}

TEST_F(LabelTest, FittedHeightFollowsTheLineRule)
{
    struct Case {
        double size;
        int lines;
        double width;
        std::string text;
        double height;
    };
    // A line is 1.193 times the font size. At 15 points that is 17.895, rounded up to 18; two
    // lines give 35.79 and so 36, three give 53.685 and so 54. At 16 points the sums are 19.088,
    // 38.176 and 57.264, which become 19.5, 38.5 and 57.5. The total is rounded, not each line.
    const Case cases[] = {
        {15, 3, 128, "Ready", 18},          // one line, compact
        {16, 3, 148, "Ready", 19.5},        // one line, regular
        {15, 2, 128, kLong, 36},            // limited to two lines
        {16, 2, 148, kLong, 38.5},
        {15, 3, 128, kLong, 54},            // three lines: more than 36
        {16, 3, 148, kLong, 57.5},          // more than 39
        {15, 0, 128, "", 0},                // no text, no height
        {20, 1, 80, "AB", 24},              // 23.86 rounded up to whole pixels
    };
    for (const auto& c : cases) {
        auto label = make(c.size, c.lines, c.width, c.text);
        Size fitted = label->sizeThatFits({c.width, 1000});
        EXPECT_DOUBLE_EQ(fitted.height, c.height) << c.size << " pt, " << c.lines << " lines: " << c.text;
        // Rounding up to a pixel can take the width past the limit by at most half a point at this
        // scale.
        EXPECT_LE(fitted.width, c.width + 0.5) << c.text;
    }
}

TEST_F(LabelTest, UnlimitedLinesGrowAndLimitedOnesTruncate)
{
    auto open = make(15, 0, 60, kLong);
    auto three = make(15, 3, 60, kLong);
    TextLayout all = open->layoutForWidth(60, *open->font());
    TextLayout cut = three->layoutForWidth(60, *three->font());
    EXPECT_GT(all.lineCount(), 3u);
    EXPECT_FALSE(all.isTruncated());
    EXPECT_EQ(cut.lineCount(), 3u);
    EXPECT_TRUE(cut.isTruncated());
    for (const auto& line : cut.lines())
        EXPECT_LE(line.width, 60.0 + 1e-6);
}

TEST_F(LabelTest, ShrinksToFitTheWidthButNotBelowTheMinimumScale)
{
    struct Case {
        double width;
        double minimumScale;
        bool shrinks;
    };
    // A width of zero means unbounded, so this is the full extent of the line at 16 points. The
    // cases are set relative to it and hold whatever the glyph widths are.
    auto natural = make(16, 1, 0, "SERIAL NUMBER")->sizeThatFits({0, 0}).width;
    const Case cases[] = {
        {natural + 10, 0.7, false},       // fits as it is
        {natural * 0.85, 0.7, true},      // shrinks to about 85 %
        {natural * 0.3, 0.7, true},       // would need 30 %: stops at 70 %
    };
    for (const auto& c : cases) {
        auto label = make(16, 1, c.width, "SERIAL NUMBER");
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(c.minimumScale);
        double size = label->effectiveFont()->pointSize();
        if (!c.shrinks) {
            EXPECT_DOUBLE_EQ(size, 16) << c.width;
            continue;
        }
        EXPECT_LT(size, 16) << c.width;
        EXPECT_GE(size, 16 * c.minimumScale - 1e-9) << c.width;
        auto shrunk = label->layoutForWidth(0, *label->effectiveFont()).size().width;
        // The text must fit only where the minimum allows it. At 85 % the size needed is 13.6,
        // above the floor of 11.2; at 30 % it would be 4.8, so the label stops at 11.2 and the
        // text stays too wide.
        if (16 * c.width / natural > 16 * c.minimumScale) {
            EXPECT_LE(shrunk, c.width + 1e-6) << c.width;
        }
    }
}

TEST_F(LabelTest, SizeToFitAndIntrinsicSizeAgree)
{
    auto label = make(15, 3, 128, kLong);
    label->sizeToFit();
    EXPECT_DOUBLE_EQ(label->frame().height(), 54);
    // The origin is moved off zero, yet the baseline offset below must still count from the
    // label's own top.
    label->setFrame({4, 6, 128, 54});
    // No preferred width is set, so the text wraps at the bounds' 128 points, as it did for
    // sizeToFit.
    Size intrinsic = label->intrinsicContentSize();
    EXPECT_DOUBLE_EQ(intrinsic.height, 54);
    // The first baseline is one ascender below the top of the centred text.
    EXPECT_NEAR(label->firstBaselineOffsetFromTop(), (54 - 3 * 15 * 1.193) / 2 + 15 * 0.952, 1e-9);
}

TEST_F(LabelTest, LongUnbreakableTextIsCutBeforeLayout)
{
    // Text from outside may be one unbreakable run of any length; the engine's line breaking takes time that
    // grows with its square. What is laid out is bounded by what the lines could ever show, and cut with an
    // ellipsis.
    std::string wide;
    for (int i = 0; i < 20000; ++i)
        wide += "\xE6\xBC\xA2";   // one three-byte character, 20,000 times
    struct Case { std::string text; int lines; LineBreakMode mode; };
    const Case cases[] = {
        {std::string(20000, 'W'), 0, LineBreakMode::WordWrap},
        {std::string(100000, 'W'), 0, LineBreakMode::CharWrap},
        {std::string(100000, 'i'), 2, LineBreakMode::TruncateTail},
        {std::string(20000, '.'), 1, LineBreakMode::TruncateMiddle},
        {wide, 3, LineBreakMode::WordWrap},
    };
    for (const auto& c : cases) {
        TextLayout::Options options;
        options.width = 148;
        options.numberOfLines = c.lines;
        options.lineBreakMode = c.mode;
        TextLayout layout(c.text, *Font::systemFont(16), options);
        size_t shown = 0;
        for (const auto& line : layout.lines())
            shown += line.text.size();
        EXPECT_TRUE(layout.isTruncated()) << c.text.size() << " bytes, " << c.lines << " lines";
        // The limit counts characters while the sum counts bytes: three for each character of the
        // widest text used here, plus three for the ellipsis.
        EXPECT_LE(shown, TextLayout::kMaxLaidOutCharacters * 3 + 3) << c.text.size() << " bytes laid out whole";
        ASSERT_FALSE(layout.lines().empty());
        // Without a line limit, only the cap on laid-out characters can have cut the text, so the
        // ellipsis must be the last thing shown. Its three bytes are the UTF-8 form of the
        // character.
        if (c.lines == 0) {
            EXPECT_EQ(layout.lines().back().text.substr(layout.lines().back().text.size() - 3), "\xE2\x80\xA6")
                << "the cut ends with an ellipsis";
        }
    }
    // Text that fits is left alone.
    TextLayout::Options options;
    options.width = 148;
    options.numberOfLines = 0;
    options.lineBreakMode = LineBreakMode::WordWrap;
    TextLayout fits(kLong, *Font::systemFont(16), options);
    EXPECT_FALSE(fits.isTruncated());
    std::string joined;
    for (const auto& line : fits.lines())
        joined += line.text;
    // The joined lines must give back the whole text, so the spaces at line breaks have to stay in
    // the lines' text.
    EXPECT_EQ(joined, kLong);
}
