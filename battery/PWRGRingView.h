// battery/PWRGRingView.h
#pragma once
#include <UI/Color.h>
#include <UI/ImageView.h>
#include <memory>
#include <optional>
#include <vector>

// A charge ring: the on colour over `onPercentage` of the circle from 12 o'clock clockwise, the off colour over
// the rest. It never draws while shown: whenever its width or a colour changes it draws eight images (0, 1, 2,
// 4, ..., 64 %) and shows any percentage as two of one image, the second turned by the remainder.
class PWRGRingView : public ui::ImageView {
public:
    static constexpr int kBaseImageCount = 8;

    static std::shared_ptr<PWRGRingView> create(const ui::Rect& frame);
    explicit PWRGRingView(const ui::Rect& frame);

    int64_t onPercentage() const { return m_onPercentage; }
    void setOnPercentage(int64_t percentage);
    double ringWidth() const { return m_ringWidth; }
    void setRingWidth(double width);
    std::optional<ui::Color> onColor() const { return m_onColor; }
    void setOnColor(std::optional<ui::Color> color);
    std::optional<ui::Color> offColor() const { return m_offColor; }
    void setOffColor(std::optional<ui::Color> color);

    void layoutSubviews() override;

    const std::vector<std::shared_ptr<ui::Image>>& baseImages() const { return m_baseImages; }
    const std::shared_ptr<ui::ImageView>& rotatedImage() const { return m_rotatedImage; }
    // The base image and the turn (in per cent of the circle) that show a percentage.
    static int baseImageIndexForPercentage(int64_t percentage);
    static int64_t rotationForPercentage(int64_t percentage);
    // How many ring images this view has drawn.
    uint64_t imagesDrawn() const { return m_imagesDrawn; }

private:
    void colorChanged(const std::optional<ui::Color>& otherColor);
    void generateImages();
    std::shared_ptr<ui::Image> generateImageForPercentage(double fraction);

    std::vector<std::shared_ptr<ui::Image>> m_baseImages;
    std::shared_ptr<ui::ImageView> m_rotatedImage;
    double m_ringWidth = 0;
    int64_t m_onPercentage = 0;
    std::optional<ui::Color> m_onColor;
    std::optional<ui::Color> m_offColor;
    uint64_t m_imagesDrawn = 0;
};
