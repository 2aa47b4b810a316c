/*
 * Checks the touch response parameters and copies them into members, passing one shared failure
 * flag through the readers. Members are filled along the way, so after a false result they can
 * hold a mixture of new values and defaults and must not be used.
 */
#include <Testery/Diagnostic-3903/TouchResponseInputs.h>

#include <Testery/Common/DATouchInputReaders.h>
#include <Testery/Diagnostic-3903/TouchResponseConstants.h>
#include <Vexbase/VBDictionaryReaders.h>

bool TouchResponseInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    m_connectedToPowerRequired = vb_boolFromKey(parameters, kDAConnectedToPowerRequiredTouchResponse, false, &failed);
    if (auto none = vb_numberFromKey(parameters, kDANoInputTimeoutTouchResponse, 0, 3600, core::Value(30.0), &failed))
        m_noInputTimeout = none->doubleValue();
    if (auto timeout = vb_numberFromRequiredKey(parameters, kDATimeoutSeconds, 0, 3600, &failed))
        m_timeoutSeconds = timeout->doubleValue();
    if (auto color = DATouchInputReaders::colorFromRequiredKey(parameters, kDABlockColor, &failed)) {
        m_blockColor = *color;
        // The lookup cannot miss here, since a colour was just read from the text under the same
        // key.
        m_blockColorText = *parameters.find(kDABlockColor)->ifString();
    }
    if (auto map = vb_dictionaryFromRequiredKey(parameters, kDATouchMap, &failed)) {
        m_touchMapDictionary = *map;
        // A second call then replaces the regions instead of adding to them.
        m_touchMap.clear();
        for (const auto& r : DATouchInputReaders::regionsOfTouchMap(*map, &failed))
            m_touchMap.push_back(std::make_shared<TouchResponsePixel>(r.x, r.y, r.width, r.height));
    }
    return !failed;
}
