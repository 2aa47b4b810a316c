/*
 * Reads a colour and a list of touch regions out of parameter dictionaries. Failures are reported
 * through the caller's failed flag, which must not be null and is never cleared here, so it has to
 * be false on entry.
 */
#include <Testery/Common/DATouchInputReaders.h>

#include <Vexbase/VBColor.h>
#include <Vexbase/VBDictionaryReaders.h>

namespace {

float readNumber(const core::Dictionary& region, const char* key, double lower, double upper, bool* failed)
{
    // The 0 for a rejected number is a filler; the flag alone tells it from a real 0.
    auto value = vb_numberFromRequiredKey(region, key, lower, upper, failed);
    return value ? static_cast<float>(value->doubleValue()) : 0.0f;
}

}

std::optional<ui::Color> DATouchInputReaders::colorFromRequiredKey(const core::Dictionary& parameters,
                                                                   const char* key, bool* failed)
{
    auto text = vb_stringFromRequiredKey(parameters, key, kColorTextLength, failed);
    if (!text)
        return std::nullopt;
    auto color = colorWithHexValue(*text, nullptr);
    if (!color)
        *failed = true;
    return color;
}

std::vector<DATouchRegion> DATouchInputReaders::regionsOfTouchMap(const core::Dictionary& map, bool* failed)
{
    std::vector<DATouchRegion> regions;
    regions.reserve(map.size());
    for (const auto& [name, value] : map) {
        (void)name;
        const auto* region = value.ifDictionary();
        if (!region) {
            *failed = true;
            break;
        }
        DATouchRegion r;
        r.x = readNumber(*region, "xPos", -kPositionBound, kPositionBound, failed);
        r.y = readNumber(*region, "yPos", -kPositionBound, kPositionBound, failed);
        r.width = readNumber(*region, "width", 0, kSizeBound, failed);
        r.height = readNumber(*region, "height", 0, kSizeBound, failed);
        // Checked once after four reads. If the second of three regions is bad, the first is still
        // returned, so callers must look at the flag before using the list.
        if (*failed)
            break;
        regions.push_back(r);
    }
    return regions;
}
