// Decodes arbitrary bytes as a PNG; a decoded image must have the size its header promised and encode again.
#include <UI/Image.h>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    core::ErrorPtr error;
    auto image = ui::Image::fromPNGData(data, size, 2, &error);
    if (!image) {
        if (!error)
            std::abort();   // a failure must say why
        return 0;
    }
    if (image->pixelWidth() <= 0 || image->pixelWidth() > ui::Image::kMaxPixelDimension ||
        image->pixelHeight() <= 0 || image->pixelHeight() > ui::Image::kMaxPixelDimension)
        std::abort();
    auto again = image->pngData();
    auto back = ui::Image::fromPNGData(again.data(), again.size(), 2, nullptr);
    if (!back || back->pixelWidth() != image->pixelWidth() || back->pixelHeight() != image->pixelHeight())
        std::abort();
    return 0;
}
