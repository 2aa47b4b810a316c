// platform/UI/Image.h
#pragma once
#include <Core/Error.h>
#include <UI/Color.h>
#include <UI/Geometry.h>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// How an image is drawn: as its own colours, or as a template whose alpha is filled with the tint colour.
enum class ImageRenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// One pixel, straight alpha, 8 bits per component.
struct Pixel {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Pixel&) const = default;
};

// An immutable bitmap with a scale (pixels per point). Pixels are kept premultiplied, 32 bits each, in the
// native byte order of the drawing library (alpha in the top byte), rows without padding.
class Image {
public:
    Image(int pixelWidth, int pixelHeight, double scale);   // transparent
    Image(int pixelWidth, int pixelHeight, double scale, std::vector<uint32_t> premultipliedArgb);

    // Resources: "<name>.png", "<name>@2x.png", "<name>@3x.png" in `folder` (a name may carry its own suffix
    // and extension). The variant nearest the main screen's scale wins. Absent when nothing loads.
    static std::shared_ptr<Image> named(const std::string& name, const std::string& folder);
    static std::shared_ptr<Image> fromFile(const std::string& path, double scale = 0);   // 0: from the @Nx suffix
    // Decodes PNG bytes (untrusted: sizes are bounded, errors reported, never a crash).
    static std::shared_ptr<Image> fromPNGData(const uint8_t* bytes, size_t size, double scale,
                                              core::ErrorPtr* error = nullptr);
    static constexpr int kMaxPixelDimension = 8192;

    Size size() const { return {m_width / m_scale, m_height / m_scale}; }
    double scale() const { return m_scale; }
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    Pixel pixelAt(int x, int y) const;   // transparent outside the image
    const std::vector<uint32_t>& data() const { return m_pixels; }

    ImageRenderingMode renderingMode() const { return m_renderingMode; }
    std::shared_ptr<Image> imageWithRenderingMode(ImageRenderingMode mode) const;
    // The alpha of this image filled with `color` (what a template image looks like with that tint).
    std::shared_ptr<Image> tinted(const Color& color) const;
    // The pixels of `x, y, width, height` (in pixels) that lie inside this image, as an image of scale 1;
    // absent when none do.
    std::shared_ptr<Image> cropped(int x, int y, int width, int height) const;

    std::vector<uint8_t> pngData() const;
    bool writePNG(const std::string& path) const;
    uint64_t contentHash() const;   // of size, scale and pixels

private:
    int m_width;
    int m_height;
    double m_scale;
    std::vector<uint32_t> m_pixels;
    ImageRenderingMode m_renderingMode = ImageRenderingMode::Automatic;
};

}
