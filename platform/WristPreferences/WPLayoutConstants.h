// platform/WristPreferences/WPLayoutConstants.h
#pragma once
#include <cstdint>

// Measures settings screens share, in points: the horizontal insets of a text row, the height of one body
// line and the vertical inset above a header text. One record per device variant (0 compact, else regular).
struct WPLayoutConstants {
    double leadingInset;
    double trailingInset;
    double lineHeight;
    double verticalInset;
};

const WPLayoutConstants& WPLayoutConstantsForVariant(int64_t variant);
const WPLayoutConstants& WPLayoutConstantsForCurrentDevice();
