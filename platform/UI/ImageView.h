// platform/UI/ImageView.h
#pragma once
#include <UI/Image.h>
#include <UI/View.h>
#include <memory>
#include <vector>

namespace ui {

// Shows an image by its content mode; template images are drawn in the tint colour. It can also cycle through
// frames: startAnimating shows animationImages in turn over animationDuration, repeatCount times (0: forever);
// the frame shown is chosen from the runtime clock each time it is asked (currentFrameIndex, drawing).
class ImageView : public View {
public:
    explicit ImageView(const Rect& frame = {});
    explicit ImageView(std::shared_ptr<Image> image);

    const std::shared_ptr<Image>& image() const { return m_image; }
    void setImage(std::shared_ptr<Image> image);
    const std::shared_ptr<Image>& highlightedImage() const { return m_highlightedImage; }
    void setHighlightedImage(std::shared_ptr<Image> image);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    // Template images are re-tinted when the tint changes (its own, or inherited from a new superview).
    void tintColorDidChange() override { updateContents(); }

    const std::vector<std::shared_ptr<Image>>& animationImages() const { return m_animationImages; }
    void setAnimationImages(std::vector<std::shared_ptr<Image>> images);
    double animationDuration() const;   // default: 1/30 s per frame
    void setAnimationDuration(double seconds) { m_animationDuration = seconds; }
    int animationRepeatCount() const { return m_repeatCount; }
    void setAnimationRepeatCount(int count) { m_repeatCount = std::max(0, count); }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;              // false once a finite repeat count has run out
    std::optional<size_t> currentFrameIndex() const;   // absent when not animating

    Size sizeThatFits(const Size& size) const override;
    Size intrinsicContentSize() const override;
    // While animating, the frame due now is drawn here, so every render shows the right one.
    void drawRect(GraphicsContext& context, const Rect& rect) override;
    bool drawsContent() const override { return m_animationStart.has_value(); }

    // Shows the image (or current frame) as the layer's contents; called whenever what shows may change.
    void updateContents();

private:
    std::shared_ptr<Image> m_image;
    std::shared_ptr<Image> m_highlightedImage;
    bool m_highlighted = false;
    std::vector<std::shared_ptr<Image>> m_animationImages;
    double m_animationDuration = 0;
    int m_repeatCount = 0;
    std::optional<double> m_animationStart;   // monotonic time
};

}
