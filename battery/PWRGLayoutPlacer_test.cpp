/*
 * Checks relative coordinates, the placer built on them, and the colour and font descriptors
 * against fixed numbers. The coordinate cases come first because the placer tests rely on the same
 * arithmetic. The placer tests then follow one view or label through being placed, moved and taken
 * out, so the order of their steps matters.
 */
#include <UI/Label.h>
#include <battery/PWRGColor.h>
#include <battery/PWRGColorDescriptor.h>
#include <battery/PWRGFontDescriptor.h>
#include <battery/PWRGLayoutPlacer.h>
#include <battery/PWRGMakePointRelative.h>
#include <battery/testing/GaugetteTestWatch.h>
#include <gtest/gtest.h>

TEST(PWRGRelativeLayout, SignBitCountsFromTheFarEdge)
{
    struct Case {
        ui::Point point;
        ui::Rect rect;
        ui::Size size;
        ui::Point expected;
    };
    // A far-edge value is the coordinate plus the free space: -5 + (100 - 20) = 75. The pair with
    // -0.0 and 0 differs in the sign bit alone and lands at 80 and 0.
    const Case cases[] = {
        {{-5, 10}, {0, 0, 100, 50}, {20, 10}, {75, 10}},
        {{-0.0, 10}, {0, 0, 100, 50}, {20, 10}, {80, 10}},
        {{0, 0}, {0, 0, 100, 50}, {20, 10}, {0, 0}},
        {{3, -0.0}, {10, 20, 100, 50}, {20, 10}, {13, 60}},
        {{-2, -3}, {10, 20, 100, 50}, {20, 10}, {88, 57}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PWRGMakePointRelative(c.point, c.rect, c.size), c.expected) << c.point.description();
        // The rectangle form must agree with the point form and leave the size untouched.
        EXPECT_EQ(PWRGRelativeRect({c.point, c.size}, c.rect), (ui::Rect{c.expected, c.size}));
    }
}

TEST(PWRGLayoutPlacer, PushesComposeAndPopOnAFreshPlacerKeepsItsRect)
{
    auto container = ui::View::create({0, 0, 200, 100});
    auto placer = PWRGLayoutPlacer::placerForRect({10, 10, 180, 80}, container);
    // A pop with nothing pushed returns the current rectangle and must not lose it.
    EXPECT_EQ(placer->popRect(), (ui::Rect{10, 10, 180, 80}));
    EXPECT_EQ(placer->rect(), (ui::Rect{10, 10, 180, 80}));

    placer->pushRect({-0.0, 5, 100, 40});   // flush right in the current rect
    EXPECT_EQ(placer->rect(), (ui::Rect{90, 15, 100, 40}));
    // Resolved against the pushed rectangle, not the first one: x is 90 + 10 = 100, y is 15 - 5 +
    // (40 - 10) = 40.
    placer->pushRect({10, -5, 20, 10});
    EXPECT_EQ(placer->rect(), (ui::Rect{100, 40, 20, 10}));
    EXPECT_EQ(placer->relativeRect({1, 1, 2, 2}), (ui::Rect{101, 41, 2, 2}));
    // Pops come back innermost first, and the starting rectangle is current again after the
    // second.
    EXPECT_EQ(placer->popRect(), (ui::Rect{100, 40, 20, 10}));
    EXPECT_EQ(placer->popRect(), (ui::Rect{90, 15, 100, 40}));
    EXPECT_EQ(placer->rect(), (ui::Rect{10, 10, 180, 80}));
}

TEST(PWRGLayoutPlacer, ZeroSizeOrOriginPointTakesTheViewOut)
{
    GaugetteTestWatch watch;
    auto container = ui::View::create({0, 0, 200, 100});
    auto placer = PWRGLayoutPlacer::placerForRect({20, 30, 100, 50}, container);
    auto view = ui::View::create();

    EXPECT_TRUE(placer->placeView(view, {0, 5, 0, 10})) << "zero width alone still places";
    EXPECT_EQ(view->superviewPointer(), container.get());
    EXPECT_EQ(view->frame(), (ui::Rect{20, 35, 0, 10}));
    // The view is still in the container from the placement before, so a null superview here
    // proves the removal.
    EXPECT_FALSE(placer->placeView(view, {5, 5, 0, 0}));
    EXPECT_EQ(view->superviewPointer(), nullptr);

    // The offset moves the rectangle to x 23, y 34; flush right then gives 23 + (100 - 10) = 113.
    EXPECT_TRUE(placer->placeView(view, {-0.0, 0, 10, 10}, {3, 4}));
    EXPECT_EQ(view->frame(), (ui::Rect{113, 34, 10, 10}));
    EXPECT_EQ(placer->rect(), (ui::Rect{20, 30, 100, 50})) << "an offset moves one placement only";

    // The view was not taken out in between, and its size of 10 by 10 plays no part: x is 20 - 10
    // + 100 = 110.
    EXPECT_TRUE(placer->placeViewAtCenter(view, {-10, 10}));
    EXPECT_EQ(view->center(), (ui::Point{110, 40}));
    EXPECT_FALSE(placer->placeViewAtCenter(view, {0, 0}));
    EXPECT_EQ(view->superviewPointer(), nullptr);

    auto label = ui::Label::create();
    label->setText("87%");
    label->setFont(ui::Font::systemFont(15));
    // The baseline is expected at 30 + 20 = 50 and the left edge at 20 + 2 = 22.
    EXPECT_TRUE(placer->placeLabel(label, {2, 20}));
    EXPECT_DOUBLE_EQ(label->frame().y() + label->firstBaselineOffsetFromTop(), 50) << "first baseline at y";
    EXPECT_DOUBLE_EQ(label->frame().x(), 22);
    EXPECT_FALSE(placer->placeLabel(label, {0, 0})) << "(0, 0) removes though the rect is not at the origin";
    EXPECT_EQ(label->superviewPointer(), nullptr);
}

TEST(PWRGLayoutPlacer, AGoneContainerOnlyGetsFrames)
{
    auto view = ui::View::create();
    std::shared_ptr<PWRGLayoutPlacer> placer;
    {
        // The placer holds its container weakly, so the container dies at the end of this block.
        auto container = ui::View::create({0, 0, 50, 50});
        placer = PWRGLayoutPlacer::placerForRect({0, 0, 50, 50}, container);
    }
    // Still true: the result tells that a frame was set, not that the view has a parent.
    EXPECT_TRUE(placer->placeView(view, {1, 2, 3, 4}));
    EXPECT_EQ(view->frame(), (ui::Rect{1, 2, 3, 4}));
    EXPECT_EQ(view->superviewPointer(), nullptr);
}

TEST(PWRGDescriptors, ColourChannelsAndFontCachesPerDescriptor)
{
    // The four bytes are read as red, green, blue, alpha from the highest down: F2 is 242, 24 is
    // 36.
    PWRGColorDescriptor off{0xF2F4FC24, std::nullopt};
    ui::Color c = PWRGGetColor(off);
    EXPECT_FLOAT_EQ(float(c.red), 242 / 255.0f);
    EXPECT_FLOAT_EQ(float(c.green), 244 / 255.0f);
    EXPECT_FLOAT_EQ(float(c.blue), 252 / 255.0f);
    EXPECT_FLOAT_EQ(float(c.alpha), 36 / 255.0f);
    // The first lookup has to leave its result in the descriptor.
    EXPECT_TRUE(off.cached.has_value());
    EXPECT_EQ(PWRGColor::pwrg_offColor(), c);
    EXPECT_EQ(PWRGColor::pwrg_keylineColor(), PWRGColor::pwrg_onButtonPlatterColor());

    EXPECT_EQ(PWRGGetFont(nullptr), nullptr);
    for (int64_t variant : {0, 1, 2}) {
        // Each variant gets its own watch, and the expected size changes with it, so a font cached
        // under one variant must not survive into the next.
        GaugetteTestWatch watch({.variant = variant});
        auto font = PWRGGetFont(&PWRGFonts::percentageNumber());
        ASSERT_TRUE(font);
        EXPECT_DOUBLE_EQ(font->pointSize(), variant == 0 ? 40 : 46) << "variant " << variant;
        EXPECT_EQ(font->weight(), ui::FontWeight::Medium);
        EXPECT_EQ(PWRGGetFont(&PWRGFonts::percentageNumber()), font) << "cached";
        EXPECT_NE(PWRGGetFont(&PWRGFonts::percentSign()), font) << "an equal descriptor has its own cache";
    }
    PWRGFontDescriptor missing{"No Such Face", 10, 12, nullptr};
    EXPECT_EQ(PWRGGetFont(&missing), nullptr);
    // A failed lookup must not be remembered as an answer.
    EXPECT_EQ(missing.cached, nullptr) << "asked again next time";
    PWRGFontDescriptor named{"DejaVu Sans", 10, 12, nullptr};
    EXPECT_TRUE(PWRGGetFont(&named));
}
