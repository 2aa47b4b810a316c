// Diagnostics/Shared/Views/QPProgressSheetArtist.h
#pragma once
#include <UI/Image.h>
#include <memory>
#include <string>

// Draws the progress ring's sprite sheets (frames side by side, white on clear, at 2x): the indeterminate
// spinner of 23 frames (8 of spin-up, 15 of one turn), the 33-frame change into the ring, the 135-frame ring
// filling clockwise from the top, and the two small spinners. The deliverables ship them as resources made at
// build time.
class QPProgressSheetArtist {
public:
    // The sheet of that file name, or empty for a name that is not one of the five.
    static std::shared_ptr<ui::Image> drawSheet(const std::string& name);
    // Writes all five into `folder`; false when one could not be written.
    static bool writeSheets(const std::string& folder);
};
