/*
 * Turns the glance's constant font records into fonts, made on first request and kept inside the
 * record. The records live in one static array, so the references handed out stay valid and
 * callers may store their addresses.
 */
#include <Zestor/ZUICDeviceVariant.h>
#include <battery/PWRGColorDescriptor.h>
#include <battery/PWRGFontDescriptor.h>

std::shared_ptr<ui::Font> PWRGGetFont(PWRGFontDescriptor* descriptor)
{
    if (!descriptor)
        return nullptr;
    // A cached font is returned without looking at the variant, so a changed variant has no effect
    // until the caches are emptied.
    if (descriptor->cached)
        return descriptor->cached;
    // For percentageNumber() this gives 40 on variant 0 and 46 on others.
    double size = zuic_deviceVariant() == 0 ? descriptor->compactSize : descriptor->regularSize;
    auto font = descriptor->name ? ui::Font::fontWithName(*descriptor->name, size)
                                 : ui::Font::systemFont(size, ui::FontWeight::Medium);
    descriptor->cached = font;
    return font;
}

namespace {
PWRGFontDescriptor& descriptor(int index)
{
    static PWRGFontDescriptor descriptors[] = {
        {std::nullopt, 15, 16, nullptr}, {std::nullopt, 12, 12, nullptr}, {std::nullopt, 15, 16, nullptr},
        {std::nullopt, 40, 46, nullptr}, {std::nullopt, 40, 46, nullptr}, {std::nullopt, 40, 46, nullptr},
        {std::nullopt, 15, 16, nullptr},
    };
    return descriptors[index];
}
// Must match the array above, because the reset loop relies on it.
constexpr int kDescriptorCount = 7;
}

PWRGFontDescriptor& PWRGFonts::accessoryTitle() { return descriptor(0); }
PWRGFontDescriptor& PWRGFonts::gaugeSmallText() { return descriptor(1); }
PWRGFontDescriptor& PWRGFonts::gaugeText() { return descriptor(2); }
PWRGFontDescriptor& PWRGFonts::percentageNumber() { return descriptor(3); }
PWRGFontDescriptor& PWRGFonts::percentSign() { return descriptor(4); }
PWRGFontDescriptor& PWRGFonts::percentSignType0Regular() { return descriptor(5); }
PWRGFontDescriptor& PWRGFonts::statusText() { return descriptor(6); }

void PWRGFonts::resetCachesForTesting()
{
    for (int i = 0; i < kDescriptorCount; ++i)
        descriptor(i).cached.reset();
    // The off colour's cache is emptied too.
    PWRGOffColorDescriptor().cached.reset();
}
