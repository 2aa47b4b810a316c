/*
 * Reads the tool's parameters from a dictionary into members. The readers and the checks here
 * share one failure flag, so reading goes on after a bad value and the outcome is decided at the
 * end. After a false return some members may already hold new values, so the object is fit for use
 * only after true.
 */
#include <Testery/Diagnostic-3906/DisplayPatternToolInputs.h>

#include <Vexbase/VBColor.h>
#include <Vexbase/VBDictionaryReaders.h>

bool DisplayPatternToolInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    bool failed = false;
    if (auto names = vb_arrayFromRequiredKey(parameters, "testImages", VBClassSet{VBClass::String}, kMaxImages,
                                             &failed)) {
        m_imageFileNames.clear();
        // The reader was asked for strings alone, which is why ifString is dereferenced without a
        // test.
        for (const auto& name : names->values())
            m_imageFileNames.push_back(*name.ifString());
        if (m_imageFileNames.empty())
            failed = true;
    }
    if (auto text = vb_stringFromRequiredKey(parameters, "drawColor", kMaxColorLength, &failed)) {
        // The reader above limits only the length; the parser decides whether the text is a
        // colour.
        if (auto color = colorWithHexValue(*text, nullptr))
            m_drawColor = *color;
        else
            failed = true;
    }
    if (auto length = vb_numberFromRequiredKey(parameters, "minimumSquareLength", 1.0, 5000.0, &failed))
        m_minimumSquareLength = static_cast<float>(length->doubleValue());
    m_randomizeImageOrder = vb_boolFromRequiredKey(parameters, "randomizeImageOrder", &failed);
    // A missing key gives false here, but a value of another type still fails the validation.
    m_brightnessAdjustable = vb_boolFromKey(parameters, "brightnessAdjustable", false, &failed);
    m_resetBrightnessOnChange = vb_boolFromKey(parameters, "resetBrightnessOnChange", false, &failed);
    return !failed;
}
