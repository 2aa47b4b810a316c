// Testery/Diagnostic-3939/DASpriteImage.h
#pragma once
#include <Testery/Diagnostic-3939/DAStateRange.h>
#include <UI/Image.h>
#include <memory>
#include <optional>
#include <vector>

// Cuts frames out of a sprite sheet. Frames are numbered row by row from the top left, from 0; a frame that
// sticks out of the sheet's right or bottom edge is cut off there.
class DASpriteImage {
public:
    // The `range.length` frames from `range.location` on, fewer when the sheet ends first (none when the first
    // frame starts below it). Nothing for a missing sheet, an empty range, or a frame size that cannot tile the
    // sheet: under one pixel, or wider than the sheet.
    static std::optional<std::vector<std::shared_ptr<ui::Image>>> imagesFromSprite(
        const std::shared_ptr<ui::Image>& sprite, DAFrameRange range, float frameWidth, float frameHeight);
};
