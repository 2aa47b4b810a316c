/*
 * Shows a charge ring from a small set of prepared images. The width and colour setters redraw the
 * set; the percentage setter merely asks for layout, where layoutSubviews picks one image, shows
 * it in this view and shows it again, turned, in m_rotatedImage. Until a width and a colour have
 * led to a first drawing, layout leaves both without an image.
 */
#include <UI/GraphicsContext.h>
#include <UI/Path.h>
#include <UI/Screen.h>
#include <algorithm>
#include <battery/PWRGRingView.h>
#include <bit>

namespace {
// A width not above this counts as no ring when a colour changes.
constexpr double kMinimumRingWidth = 1.1920929e-7;
}

std::shared_ptr<PWRGRingView> PWRGRingView::create(const ui::Rect& frame)
{
    return std::make_shared<PWRGRingView>(frame);
}

PWRGRingView::PWRGRingView(const ui::Rect& frame) : ui::ImageView(frame)
{
    setBackgroundColor(ui::Color::clearColor());
    setOpaque(false);
    m_rotatedImage = std::make_shared<ui::ImageView>(bounds());
    addSubview(m_rotatedImage);
}

void PWRGRingView::setOnPercentage(int64_t percentage)
{
    if (percentage == m_onPercentage)
        return;
    // Clamping keeps the index used in layoutSubviews inside the image list.
    m_onPercentage = std::clamp<int64_t>(percentage, 0, 100);
    setNeedsLayout();
}

void PWRGRingView::setRingWidth(double width)
{
    if (width == m_ringWidth)
        return;
    m_ringWidth = width;
    if (m_onColor) {
        generateImages();
        setNeedsLayout();
    }
}

void PWRGRingView::setOnColor(std::optional<ui::Color> color)
{
    if (color == m_onColor)
        return;
    m_onColor = color;
    // The setter hands over the other colour, so the first of the two to be set draws nothing. A
    // colour that was set and is now empty is drawn clear.
    colorChanged(m_offColor);
}

void PWRGRingView::setOffColor(std::optional<ui::Color> color)
{
    if (color == m_offColor)
        return;
    m_offColor = color;
    colorChanged(m_onColor);
}

void PWRGRingView::colorChanged(const std::optional<ui::Color>& otherColor)
{
    if (m_ringWidth > kMinimumRingWidth && otherColor) {
        generateImages();
        setNeedsLayout();
    }
}

void PWRGRingView::generateImages()
{
    m_baseImages.clear();
    m_baseImages.push_back(generateImageForPercentage(0));
    // p runs 1, 2, 4, 8, 16, 32, 64: seven images after the one for 0, which makes the
    // kBaseImageCount that layoutSubviews asks for.
    for (int p = 1; p < 99; p *= 2)
        m_baseImages.push_back(generateImageForPercentage(p / 100.0));
}

std::shared_ptr<ui::Image> PWRGRingView::generateImageForPercentage(double fraction)
{
    ui::Size size = bounds().size;
    // A null image still takes its slot in the list, so the indices stay right.
    if (size.isEmpty())
        return nullptr;
    auto context = ui::GraphicsContext::createBitmap(size, ui::Screen::mainScreen()->scale(), false);
    // Half the line width is taken off because a stroke lies half outside its path; the ring then
    // touches the edge without being cut.
    double radius = size.width / 2 - m_ringWidth / 2;
    ui::Point center{size.width / 2, size.width / 2};
    context->setLineWidth(m_ringWidth);
    const double top = -ui::kPi / 2;
    // The angle where on turns to off. A fraction of 0.25 gives 0, which is 3 o'clock; the off arc
    // runs from there to 3/2 pi, the top again.
    const double split = 2 * ui::kPi * fraction - ui::kPi / 2;
    if (fraction > 0) {
        context->setStrokeColor(m_onColor.value_or(ui::Color::clearColor()));
        context->strokePath(ui::Path::arc(center, radius, top, split, true));
    }
    context->setStrokeColor(m_offColor.value_or(ui::Color::clearColor()));
    context->strokePath(ui::Path::arc(center, radius, split, 3 * ui::kPi / 2, true));
    m_imagesDrawn++;
    return context->makeImage();
}

int PWRGRingView::baseImageIndexForPercentage(int64_t percentage)
{
    if (percentage <= 0)
        return 0;
    // The bit width picks the largest power of two not above the percentage: 37 has six bits, and
    // index 6 is the 32 % image.
    return std::bit_width(static_cast<uint64_t>(std::min<int64_t>(percentage, 100)));
}

int64_t PWRGRingView::rotationForPercentage(int64_t percentage)
{
    if (percentage <= 0)
        return 0;
    int k = baseImageIndexForPercentage(percentage);
    // For 37 the turn is 37 - 32 = 5, so the on arcs cover 0 to 32 and 5 to 37. The remainder is
    // below the image's own share, so the arcs meet. At 100 the turn is 37 instead of 36, which
    // carries the second arc one per cent past the top.
    return percentage - (int64_t(1) << (k - 1)) + (percentage >= 100 ? 1 : 0);
}

void PWRGRingView::layoutSubviews()
{
    ui::ImageView::layoutSubviews();
    // The old turn is taken off first so that the frame is set on an unturned view.
    m_rotatedImage->setTransform(ui::AffineTransform::identity());
    m_rotatedImage->setFrame(bounds());
    if (m_baseImages.size() != kBaseImageCount)
        return;
    auto& image = m_baseImages[baseImageIndexForPercentage(m_onPercentage)];
    if (this->image() != image)
        setImage(image);
    if (m_rotatedImage->image() != image)
        m_rotatedImage->setImage(image);
    m_rotatedImage->setTransform(ui::AffineTransform::rotation(rotationForPercentage(m_onPercentage) * 2 * ui::kPi / 100));
}
