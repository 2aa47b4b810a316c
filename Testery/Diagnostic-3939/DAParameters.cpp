/*
 * Reads the optional keys that button and switch parameters share; an absent one leaves its
 * default.
 */
#include <Testery/Diagnostic-3939/DAParameters.h>

#include <Vexbase/VBDictionaryReaders.h>

void DAParameters::readParameters(const core::Dictionary& dictionary, bool* failed)
{
    auto total = vb_numberFromKey(dictionary, "totalPressEvents", 1, 100, core::Value(), failed);
    auto listen = vb_numberFromKey(dictionary, "listenForInputTimeout", 0, 3600, core::Value(), failed);
    auto noInput = vb_numberFromKey(dictionary, "noInputTimeout", 0, 3600, core::Value(), failed);
    if (total && !total->isNull())
        m_totalPressEvents = static_cast<int32_t>(total->integerValue());
    // The null default tells an absent key from a given 0, so a listen time-out of 0 still wins
    // and the no-input value is not stored.
    if (listen && !listen->isNull()) {
        m_listenForInputTimeout = listen->doubleValue();
    } else if (noInput && !noInput->isNull()) {
        m_noInputTimeout = noInput->doubleValue();
        m_resetTimer = true;
    }
}
