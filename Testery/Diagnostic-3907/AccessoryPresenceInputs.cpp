/*
 * Reads the accessory check's predicates and parameters into fields, handing every key reader the
 * same failure flag and returning that flag's inverse.
 */
#include <Testery/Diagnostic-3907/AccessoryPresenceInputs.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Vexbase/VBDictionaryReaders.h>

bool AccessoryPresenceInputs::validateAndInitializePredicates(const core::Dictionary& predicates)
{
    auto identifier =
        vb_stringFromRequiredKey(predicates, DAIdentifierKey, VBStringSet{DAIdentifierUSB, DAIdentifierMiniJack},
                                 &m_failed);
    m_identifier = identifier.value_or("");
    return !m_failed;
}

bool AccessoryPresenceInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    auto models = vb_arrayFromKey(parameters, "accessoryModelNumbers", {VBClass::String}, 100, core::Array{},
                                  &m_failed);
    // Cleared first, so a second call replaces the models instead of adding to them.
    m_modelNumbers.clear();
    if (models)
        for (const auto& model : *models)
            m_modelNumbers.push_back(model.stringValue());
    auto timeout = vb_numberFromKey(parameters, "timeOut", 1, 3600, core::Value(1), &m_failed);
    // The cast drops fractions: 2.9 becomes 2 seconds.
    if (timeout)
        m_timeout = static_cast<uint64_t>(timeout->doubleValue());
    // Also false if the predicates had failed before, as nothing here resets the flag.
    return !m_failed;
}
