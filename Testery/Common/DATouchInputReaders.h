// Testery/Common/DATouchInputReaders.h
#pragma once
#include <Core/Value.h>
#include <UI/Color.h>
#include <optional>
#include <vector>

// One region of a touch map, in screen pixels: its top-left corner and its size.
struct DATouchRegion {
    float x = 0, y = 0, width = 0, height = 0;
};

// Readers of the parameters the touch tests that paint regions share. Each takes the failed flag of the whole
// validation and only ever sets it.
class DATouchInputReaders {
public:
    static constexpr double kPositionBound = 5000;
    static constexpr double kSizeBound = 5000;
    static constexpr size_t kColorTextLength = 7;

    // A colour text of at most 7 characters under a required key; a text that names no colour fails.
    static std::optional<ui::Color> colorFromRequiredKey(const core::Dictionary& parameters, const char* key,
                                                         bool* failed);
    // The regions of a touch map (a dictionary whose values are {"xPos", "yPos": -5000 to 5000, "width",
    // "height": 0 to 5000}; its keys are not used), in the order the map lists them. A value that is not a
    // dictionary or lacks a valid number fails, and the visit stops after the first entry that failed.
    static std::vector<DATouchRegion> regionsOfTouchMap(const core::Dictionary& map, bool* failed);
};
