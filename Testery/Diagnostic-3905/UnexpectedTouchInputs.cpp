/*
 * Fills the inputs from a parameter dictionary, reading on after a failure because the readers
 * share one flag that decides the result at the end.
 */
#include <Testery/Diagnostic-3905/UnexpectedTouchInputs.h>

#include <Testery/Common/DATouchInputReaders.h>
#include <Vexbase/VBDictionaryReaders.h>

bool UnexpectedTouchInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    m_connectedToPowerRequired = vb_boolFromKey(parameters, "connectedToPowerRequired", false, &failed);
    // A colour that cannot be read leaves the field as it was, so the fields should be used only
    // after a true result.
    if (auto color = DATouchInputReaders::colorFromRequiredKey(parameters, "fadeColor", &failed))
        m_fadeColor = *color;
    if (auto color = DATouchInputReaders::colorFromRequiredKey(parameters, "touchColor", &failed))
        m_touchColor = *color;
    if (auto minutes = vb_numberFromRequiredKey(parameters, "minutesToRun", 1, 10, &failed))
        m_minutesToRun = static_cast<int32_t>(minutes->integerValue());
    if (auto map = vb_dictionaryFromRequiredKey(parameters, "touchMap", &failed)) {
        // Cleared first, so that a second call replaces the regions instead of adding to them.
        m_touchMap.clear();
        for (const auto& region : DATouchInputReaders::regionsOfTouchMap(*map, &failed))
            m_touchMap.push_back(
                std::make_shared<UnexpectedTouchPixel>(region.x, region.y, region.width, region.height));
    }
    return !failed;
}
