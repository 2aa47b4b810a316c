/*
 * Shows a picture by one of two routes. A still image goes to the layer as its contents through
 * updateContents, which the image and highlight setters call after changing state. While an
 * animation start time is held, the contents are cleared instead and drawRect picks the frame from
 * the clock at each draw, so no frame counter is kept. Template images are filled with the tint
 * colour on both routes.
 */
#include <Core/Clock.h>
#include <UI/GraphicsContext.h>
#include <UI/ImageView.h>
#include <algorithm>
#include <cmath>

namespace ui {

ImageView::ImageView(const Rect& frame) : View(frame)
{
    setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image) : ImageView(Rect{})
{
    setImage(std::move(image));
    // The frame is in points: an image of 40 by 40 pixels at scale 2 gives a view of 20 by 20.
    if (m_image)
        setFrame({0, 0, m_image->size().width, m_image->size().height});
}

void ImageView::setImage(std::shared_ptr<Image> image)
{
    if (m_image == image)
        return;
    m_image = std::move(image);
    invalidateIntrinsicContentSize();
    updateContents();
}

void ImageView::setHighlightedImage(std::shared_ptr<Image> image)
{
    m_highlightedImage = std::move(image);
    updateContents();
}

void ImageView::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    updateContents();
}

void ImageView::setAnimationImages(std::vector<std::shared_ptr<Image>> images)
{
    m_animationImages = std::move(images);
    if (m_animationImages.empty())
        m_animationStart.reset();
    updateContents();
}

double ImageView::animationDuration() const
{
    // Zero or less selects the default, so 15 images then last 0.5 s.
    if (m_animationDuration > 0)
        return m_animationDuration;
    return static_cast<double>(m_animationImages.size()) / 30.0;
}

void ImageView::startAnimating()
{
    if (m_animationImages.empty())
        return;
    m_animationStart = core::Clock::current()->monotonic();
    updateContents();
}

void ImageView::stopAnimating()
{
    m_animationStart.reset();
    updateContents();
}

std::optional<size_t> ImageView::currentFrameIndex() const
{
    if (!m_animationStart || m_animationImages.empty())
        return std::nullopt;
    double duration = animationDuration();
    if (duration <= 0)
        return 0;
    double elapsed = core::Clock::current()->monotonic() - *m_animationStart;
    // With 4 images, a duration of 2 s and 3 repeats, the animation ends at 6 s. At 2.6 s the
    // cycle is 0.6 / 2 = 0.3, and 0.3 * 4 = 1.2 gives frame 1. The clamp below keeps the index
    // valid if rounding lifts the product to n.
    if (m_repeatCount > 0 && elapsed >= duration * m_repeatCount)
        return std::nullopt;
    double cycle = std::fmod(elapsed, duration) / duration;
    auto n = m_animationImages.size();
    return std::min(n - 1, static_cast<size_t>(cycle * static_cast<double>(n)));
}

bool ImageView::isAnimating() const { return currentFrameIndex().has_value(); }

void ImageView::updateContents()
{
    std::shared_ptr<Image> shown = m_highlighted && m_highlightedImage ? m_highlightedImage : m_image;
    if (m_animationStart)
        shown = nullptr;   // drawn frame by frame in drawRect
    setNeedsDisplay();
    if (shown && shown->renderingMode() == ImageRenderingMode::AlwaysTemplate)
        shown = shown->tinted(tintColor());
    layer()->setContents(shown);
    if (shown)
        layer()->setContentsScale(shown->scale());
}

Size ImageView::sizeThatFits(const Size&) const { return m_image ? m_image->size() : Size{}; }

Size ImageView::intrinsicContentSize() const
{
    if (!m_image)
        return {kViewNoIntrinsicMetric, kViewNoIntrinsicMetric};
    return m_image->size();
}

}

namespace ui {

void ImageView::drawRect(GraphicsContext& context, const Rect&)
{
    auto frame = currentFrameIndex();
    std::shared_ptr<Image> shown = frame ? m_animationImages[*frame] : m_image;
    if (!shown)
        return;
    Rect area = bounds();
    Size natural = shown->size();
    // Bounds of 100 by 50 and an image of 20 by 20 give scales 5 and 2.5. Fit takes 2.5 and draws
    // 50 by 50 from x = 25; fill takes 5 and draws 100 by 100 from y = -25. An empty image skips
    // this, which avoids a division by zero.
    if ((contentMode() == ContentMode::ScaleAspectFit || contentMode() == ContentMode::ScaleAspectFill) &&
        natural.width > 0 && natural.height > 0) {
        double sx = area.width() / natural.width, sy = area.height() / natural.height;
        double s = contentMode() == ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
        area = {area.midX() - natural.width * s / 2, area.midY() - natural.height * s / 2, natural.width * s,
                natural.height * s};
    }
    if (shown->renderingMode() == ImageRenderingMode::AlwaysTemplate)
        context.drawImageTinted(*shown, area, tintColor());
    else
        context.drawImage(*shown, area);
}

}
