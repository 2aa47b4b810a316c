/*
 * Checks frame cutting against synthetic sheets whose pixels encode their own position, so a
 * frame's top-left pixel alone shows where it was cut. `sheet` builds the image and `origin`
 * decodes that pixel back to sheet coordinates. The tests then compare origins, counts and sizes
 * for full, partial and refused requests.
 */
#include <Testery/Diagnostic-3939/DASpriteImage.h>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// A sheet whose every pixel tells where it is: red = x / 4, green = y / 4.
std::shared_ptr<ui::Image> sheet(int width, int height)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 4) << 8);
    return std::make_shared<ui::Image>(width, height, 1.0, std::move(pixels));
}

// Undoes the division by four in `sheet`, so the result is exact only for origins that are
// multiples of 4: x = 200 is stored as 50 and read back as 200.
std::pair<int, int> origin(const ui::Image& frame)
{
    auto p = frame.pixelAt(0, 0);
    return {p.r * 4, p.g * 4};
}

}

TEST(DASpriteImage, FramesAreCutRowByRow)
{
    // With 100 by 100 frames this sheet has three columns and two rows, numbered 0 to 5. Frame 4
    // is thus in column 1 of row 1, at (100, 100).
    auto sprite = sheet(300, 200);
    struct Case {
        DAFrameRange range;
        std::vector<std::pair<int, int>> origins;
    };
    const Case cases[] = {
        {{2, 3}, {{200, 0}, {0, 100}, {100, 100}}},
        {{4, 3}, {{100, 100}, {200, 100}}},
        {{6, 1}, {}},
        {{0, 1}, {{0, 0}}},
    };
    for (const auto& c : cases) {
        auto frames = DASpriteImage::imagesFromSprite(sprite, c.range, 100, 100);
        // A range starting below the sheet, such as {6, 1}, must still give a list, though an
        // empty one. Only refused arguments give no list at all.
        ASSERT_TRUE(frames) << c.range.location;
        std::vector<std::pair<int, int>> got;
        for (const auto& f : *frames) {
            EXPECT_EQ(f->pixelWidth(), 100);
            EXPECT_EQ(f->scale(), 1.0);
            got.push_back(origin(*f));
        }
        EXPECT_EQ(got, c.origins) << c.range.location << "+" << c.range.length;
    }
}

TEST(DASpriteImage, SizesThatCannotTileTheSheetGiveNothing)
{
    auto sprite = sheet(300, 200);
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(nullptr, {0, 1}, 100, 100));
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 0}, 100, 100)) << "empty range";
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 1}, 0, 100));
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 1}, 100, 0));
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 1}, 301, 100)) << "wider than the sheet";
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 3}, 0.5f, 100)) << "under a pixel";
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 3}, 100, 0.5f)) << "under a pixel";
    // An infinite height is refused, while the huge but finite one below is accepted and cut off.
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 1}, 100, INFINITY));
    EXPECT_FALSE(DASpriteImage::imagesFromSprite(sprite, {0, 1}, NAN, 100));
    // A frame taller than the sheet is cut off at its bottom; the next row lies below the sheet.
    auto tall = DASpriteImage::imagesFromSprite(sprite, {0, 5}, 100, 1e30f);
    ASSERT_TRUE(tall);
    EXPECT_EQ(tall->size(), 3u);
    EXPECT_EQ((*tall)[0]->pixelHeight(), 200);
}

TEST(DASpriteImage, ASheetNotAMultipleOfTheFrameEndsRowsWithANarrowerFrame)
{
    // Frame 2 starts at x = 200 and has only 50 pixels left. Frame 3 would start at y = 100, just
    // below the sheet.
    auto frames = DASpriteImage::imagesFromSprite(sheet(250, 100), {0, 4}, 100, 100);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 3u) << "the sheet ends first";
    EXPECT_EQ((*frames)[2]->pixelWidth(), 50);
    EXPECT_EQ(origin(*(*frames)[2]), (std::pair<int, int>{200, 0}));
}
