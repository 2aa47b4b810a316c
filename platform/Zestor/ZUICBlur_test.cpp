#include <Core/NotificationCenter.h>
#include <UI/Image.h>
#include <Zestor/ZUICBlur.h>
#include <Zestor/ZUICBlurViewFactory.h>
#include <gtest/gtest.h>

namespace {

// Left half black, right half white, opaque.
std::shared_ptr<ui::Image> halves(int width, int height)
{
    std::vector<uint32_t> px(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            px[static_cast<size_t>(y) * width + x] = x < width / 2 ? 0xFF000000 : 0xFFFFFFFF;
    return std::make_shared<ui::Image>(width, height, 2.0, std::move(px));
}

class Source : public core::Object, public ZUICBlurViewSource {
public:
    std::shared_ptr<ui::Image> picture;
    std::shared_ptr<ui::Image> snapshotImage() const override { return picture; }
    bool postsDidMoveToWindowNotification() const override { return true; }
};

}

TEST(ZUICBlur, SoftensEdgesAndKeepsFlatAreasAndSize)
{
    auto image = halves(80, 20);
    auto blurred = ZUICBlurApply(image, 0);
    ASSERT_NE(blurred, nullptr);
    EXPECT_EQ(blurred->pixelWidth(), 80);
    EXPECT_EQ(blurred->pixelHeight(), 20);
    EXPECT_EQ(blurred->scale(), 2.0);
    // Far from the edge nothing changes; at the edge black and white mix; alpha stays opaque.
    EXPECT_EQ(blurred->pixelAt(0, 10), image->pixelAt(0, 10));
    EXPECT_EQ(blurred->pixelAt(79, 10), image->pixelAt(79, 10));
    ui::Pixel edge = blurred->pixelAt(40, 10);
    EXPECT_GT(edge.r, 60);
    EXPECT_LT(edge.r, 200);
    EXPECT_EQ(edge.a, 255);
    // The light style spreads less far than the regular one.
    auto light = ZUICBlurApply(image, ZUICBlurStyleLight);
    EXPECT_LT(light->pixelAt(34, 10).r, blurred->pixelAt(34, 10).r);
    EXPECT_EQ(ZUICBlurApply(nullptr, 0), nullptr);
    auto empty = std::make_shared<ui::Image>(0, 0, 1.0);
    EXPECT_EQ(ZUICBlurApply(empty, 0)->pixelWidth(), 0);
}

TEST(ZUICBlurViewFactory, InvalidatingASourceRefreshesOnlyItsBlurViews)
{
    ZUICBlurViewFactory::resetSharedFactory();
    auto factory = ZUICBlurViewFactory::sharedFactory();
    auto a = std::make_shared<Source>(), b = std::make_shared<Source>();
    auto blurA = factory->blurViewWithSource(a, {0, 0, 40, 10});
    auto blurB = factory->blurViewWithSource(b, {0, 0, 40, 10});
    EXPECT_EQ(blurA->image(), nullptr);

    a->picture = halves(80, 20);
    EXPECT_EQ(factory->invalidateBlursForSource(a.get()), 1u);
    ASSERT_NE(blurA->image(), nullptr);
    EXPECT_EQ(blurA->image()->pixelWidth(), 80);
    EXPECT_EQ(blurB->image(), nullptr);
    EXPECT_EQ(factory->invalidationCount(a.get()), 1u);
    EXPECT_EQ(factory->invalidationCount(b.get()), 0u);

    // A source announcing its move to a window refreshes its blurs too.
    unsigned before = blurB->refreshCount();
    core::NotificationCenter::defaultCenter()->post(ZUICBlurViewSourceDidMoveToWindowNotification, b);
    EXPECT_EQ(blurB->refreshCount(), before + 1);

    // A blur view that is gone is no longer refreshed; a source that is gone leaves its blur empty.
    blurA.reset();
    EXPECT_EQ(factory->invalidateBlursForSource(a.get()), 0u);
    b.reset();
    blurB->refresh();
    EXPECT_EQ(blurB->image(), nullptr);
    ZUICBlurViewFactory::resetSharedFactory();
}
