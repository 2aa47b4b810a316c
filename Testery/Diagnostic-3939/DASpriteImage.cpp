#include <Testery/Diagnostic-3939/DASpriteImage.h>

#include <cmath>

std::optional<std::vector<std::shared_ptr<ui::Image>>> DASpriteImage::imagesFromSprite(
    const std::shared_ptr<ui::Image>& sprite, DAFrameRange range, float frameWidth, float frameHeight)
{
    if (!sprite || range.length == 0)
        return std::nullopt;
    const double fw = frameWidth;
    const double fh = frameHeight;
    // A frame under a pixel would never move the cut on; one wider than the sheet leaves no column.
    if (!(fw >= 1) || !(fh >= 1))
        return std::nullopt;
    const int64_t sheetWidth = sprite->pixelWidth();
    const int64_t sheetHeight = sprite->pixelHeight();
    const auto columns = static_cast<int64_t>(std::trunc(sheetWidth / fw));
    if (columns == 0)
        return std::nullopt;

    const int64_t row = range.location / columns;
    const int64_t column = range.location - row * columns;
    auto y = static_cast<int64_t>(std::trunc(fh * static_cast<double>(row)));
    auto x = static_cast<int64_t>(std::trunc(fw * static_cast<double>(column)));
    std::vector<std::shared_ptr<ui::Image>> frames;
    const auto cutWidth = static_cast<int>(std::ceil(fw));
    const auto cutHeight = static_cast<int>(std::ceil(fh));
    while (y < sheetHeight) {
        while (x < sheetWidth) {
            if (auto frame = sprite->cropped(static_cast<int>(x), static_cast<int>(y), cutWidth, cutHeight))
                frames.push_back(std::move(frame));
            if (frames.size() >= range.length)
                return frames;
            x = static_cast<int64_t>(std::trunc(static_cast<double>(x) + fw));
        }
        y = static_cast<int64_t>(std::trunc(static_cast<double>(y) + fh));
        x = 0;
    }
    return frames;
}
