#include <Testery/Diagnostic-3905/UnexpectedTouchInputs.h>

#include <Vexbase/VBColor.h>
#include <Vexbase/VBDictionaryReaders.h>

namespace {

// A colour text of at most 7 characters; text that gives no colour fails the inputs.
std::optional<ui::Color> readColor(const core::Dictionary& parameters, const char* key, bool* failed)
{
    auto text = vb_stringFromRequiredKey(parameters, key, 7, failed);
    if (!text)
        return std::nullopt;
    auto color = colorWithHexValue(*text, nullptr);
    if (!color)
        *failed = true;
    return color;
}

float readCoordinate(const core::Dictionary& region, const char* key, double lower, double upper, bool* failed)
{
    auto value = vb_numberFromRequiredKey(region, key, lower, upper, failed);
    return value ? static_cast<float>(value->doubleValue()) : 0.0f;
}

}

bool UnexpectedTouchInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    m_connectedToPowerRequired = vb_boolFromKey(parameters, "connectedToPowerRequired", false, &failed);
    if (auto color = readColor(parameters, "fadeColor", &failed))
        m_fadeColor = *color;
    if (auto color = readColor(parameters, "touchColor", &failed))
        m_touchColor = *color;
    if (auto minutes = vb_numberFromRequiredKey(parameters, "minutesToRun", 1, 10, &failed))
        m_minutesToRun = static_cast<int32_t>(minutes->integerValue());
    if (auto map = vb_dictionaryFromRequiredKey(parameters, "touchMap", &failed))
        m_touchMap = readTouchMap(*map, &failed);
    return !failed;
}

std::vector<std::shared_ptr<UnexpectedTouchPixel>> UnexpectedTouchInputs::readTouchMap(const core::Dictionary& map,
                                                                                         bool* failed)
{
    std::vector<std::shared_ptr<UnexpectedTouchPixel>> regions;
    for (const auto& [key, value] : map) {
        if (*failed)
            break;
        const auto* region = value.ifDictionary();
        if (!region) {
            *failed = true;
            break;
        }
        float x = readCoordinate(*region, kDAxPositionUnexpectedTouch, -5000, 5000, failed);
        float y = readCoordinate(*region, kDAyPositionUnexpectedTouch, -5000, 5000, failed);
        float width = readCoordinate(*region, kDAWidthUnexpectedTouch, 0, 5000, failed);
        float height = readCoordinate(*region, kDAHeightUnexpectedTouch, 0, 5000, failed);
        if (!*failed)
            regions.push_back(std::make_shared<UnexpectedTouchPixel>(x, y, width, height));
    }
    return regions;
}
