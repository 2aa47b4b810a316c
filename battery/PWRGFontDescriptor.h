// battery/PWRGFontDescriptor.h
#pragma once
#include <UI/Font.h>
#include <memory>
#include <optional>
#include <string>

// A font described by a constant record: a face name (none: the system font in medium weight) and its size on
// the compact and on the regular watch, made on first use and kept.
struct PWRGFontDescriptor {
    std::optional<std::string> name;
    double compactSize = 0;
    double regularSize = 0;
    std::shared_ptr<ui::Font> cached;
};

// The descriptor's font (none for no descriptor): the cached one, or the font of the size for the device variant
// (compact for variant 0, regular otherwise), cached. A named face the platform does not have gives none and is
// asked for again next time.
std::shared_ptr<ui::Font> PWRGGetFont(PWRGFontDescriptor* descriptor);

// The glance's font descriptors; each has its own cache.
struct PWRGFonts {
    static PWRGFontDescriptor& accessoryTitle();        // 15 / 16
    static PWRGFontDescriptor& gaugeSmallText();        // 12 / 12
    static PWRGFontDescriptor& gaugeText();             // 15 / 16
    static PWRGFontDescriptor& percentageNumber();      // 40 / 46
    static PWRGFontDescriptor& percentSign();           // 40 / 46
    static PWRGFontDescriptor& percentSignType0Regular();   // 40 / 46
    static PWRGFontDescriptor& statusText();            // 15 / 16
    // Empties every cache (a test that changes the watch's variant).
    static void resetCachesForTesting();
};
