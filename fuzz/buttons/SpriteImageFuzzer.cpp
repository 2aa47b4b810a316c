// A sprite sheet as the app hands it over (PNG bytes) and any frame range and size: cutting frames never
// crashes, never loops without end, and gives at most the frames asked for, each inside the sheet.
#include <Testery/Diagnostic-3939/DASpriteImage.h>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // 4 bytes of frame range (location, length: 16 bits each), 8 bytes of frame size (two floats), then the PNG.
    if (size < 12)
        return 0;
    uint16_t location = 0, length = 0;
    float width = 0, height = 0;
    std::memcpy(&location, data, 2);
    std::memcpy(&length, data + 2, 2);
    std::memcpy(&width, data + 4, 4);
    std::memcpy(&height, data + 8, 4);
    auto sheet = ui::Image::fromPNGData(data + 12, size - 12, 1.0);
    if (!sheet) {
        // A decoded-free sheet of a size taken from the bytes exercises the cutting alone.
        sheet = std::make_shared<ui::Image>(1 + data[4] % 64, 1 + data[5] % 64, 1.0);
    }
    auto frames = DASpriteImage::imagesFromSprite(sheet, {location, length}, width, height);
    if (!frames)
        return 0;
    if (frames->size() > length)
        __builtin_trap();
    for (const auto& frame : *frames)
        if (!frame || frame->pixelWidth() > sheet->pixelWidth() || frame->pixelHeight() > sheet->pixelHeight())
            __builtin_trap();
    return 0;
}
