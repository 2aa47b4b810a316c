#include <Zestor/ZUICBlur.h>

#include <UI/Image.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// One box pass of the given radius along rows (stride 1) or columns (stride width) of premultiplied pixels,
// each channel averaged with a running sum; the edges repeat their last pixel.
void boxPass(const std::vector<uint32_t>& in, std::vector<uint32_t>& out, int lines, int length, int lineStride,
             int step, int radius)
{
    const int window = 2 * radius + 1;
    for (int line = 0; line < lines; ++line) {
        const size_t base = static_cast<size_t>(line) * lineStride;
        auto at = [&](int i) { return in[base + static_cast<size_t>(std::clamp(i, 0, length - 1)) * step]; };
        uint32_t sums[4] = {0, 0, 0, 0};
        for (int i = -radius; i <= radius; ++i) {
            uint32_t p = at(i);
            for (int c = 0; c < 4; ++c)
                sums[c] += (p >> (8 * c)) & 0xFF;
        }
        for (int i = 0; i < length; ++i) {
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c)
                value |= ((sums[c] + window / 2) / window & 0xFF) << (8 * c);
            out[base + static_cast<size_t>(i) * step] = value;
            uint32_t leaving = at(i - radius), entering = at(i + radius + 1);
            for (int c = 0; c < 4; ++c)
                sums[c] += ((entering >> (8 * c)) & 0xFF) - ((leaving >> (8 * c)) & 0xFF);
        }
    }
}

}

double ZUICBlurRadiusForStyle(int64_t style)
{
    return style == ZUICBlurStyleLight ? 3.0 : 6.0;
}

std::shared_ptr<ui::Image> ZUICBlurApply(const std::shared_ptr<ui::Image>& image, int64_t style)
{
    if (!image)
        return {};
    const int width = image->pixelWidth(), height = image->pixelHeight();
    if (width <= 0 || height <= 0)
        return std::make_shared<ui::Image>(*image);
    // Three box passes of a third of the radius each spread about as far as one Gaussian of that radius.
    int radius = std::max(1, static_cast<int>(std::lround(ZUICBlurRadiusForStyle(style) * image->scale() / 3)));
    std::vector<uint32_t> a = image->data(), b(a.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(a, b, height, width, width, 1, radius);   // rows
        boxPass(b, a, width, height, 1, width, radius);   // columns
    }
    return std::make_shared<ui::Image>(width, height, image->scale(), std::move(a));
}
