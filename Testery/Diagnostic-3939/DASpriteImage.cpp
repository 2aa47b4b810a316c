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
    if (!(fw >= 1) || !(fh >= 1) || !std::isfinite(fw) || !std::isfinite(fh))
        return std::nullopt;
    const int64_t sheetWidth = sprite->pixelWidth();
    const int64_t sheetHeight = sprite->pixelHeight();
    const auto columns = static_cast<int64_t>(std::trunc(sheetWidth / fw));
    if (columns == 0)
        return std::nullopt;

    // Positions are worked out in doubles and compared with the sheet before they become integers, so that no
    // frame size, however large, overflows a cast.
    const int64_t row = range.location / columns;
    const int64_t column = range.location - row * columns;
    const double top = std::trunc(fh * static_cast<double>(row));
    std::vector<std::shared_ptr<ui::Image>> frames;
    if (top >= static_cast<double>(sheetHeight))
        return frames;
    auto y = static_cast<int64_t>(top);
    auto x = static_cast<int64_t>(std::trunc(fw * static_cast<double>(column)));
    const auto cutWidth = static_cast<int>(std::min(std::ceil(fw), static_cast<double>(sheetWidth)));
    const auto cutHeight = static_cast<int>(std::min(std::ceil(fh), static_cast<double>(sheetHeight)));
    while (y < sheetHeight) {
        while (x < sheetWidth) {
            if (auto frame = sprite->cropped(static_cast<int>(x), static_cast<int>(y), cutWidth, cutHeight))
                frames.push_back(std::move(frame));
            if (frames.size() >= range.length)
                return frames;
            x = static_cast<int64_t>(std::trunc(static_cast<double>(x) + fw));
        }
        const double next = std::trunc(static_cast<double>(y) + fh);
        if (next >= static_cast<double>(sheetHeight))
            break;
        y = static_cast<int64_t>(next);
        x = 0;
    }
    return frames;
}
