/*
 * Checks a test's three input dictionaries and turns them into typed records. The predicates have
 * to come first, because the type they store decides which parameter record is built and which one
 * is handed out afterwards. Each step keeps the raw dictionary before checking it, so that copy is
 * there even when the step returns false.
 */
#include <Testery/Diagnostic-3939/ButtonSwitchInputs.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <Vexbase/VBDictionaryReaders.h>

bool ButtonSwitchInputs::validateAndInitializePredicates(const core::Dictionary& predicates)
{
    m_predicates = predicates;
    bool failed = false;
    if (auto type = vb_stringFromRequiredKey(predicates, DATypeKey, VBStringSet{DATypeButton, DATypeSwitch}, &failed))
        m_type = *type;
    VBStringSet identifiers;
    // The allowed identifiers depend on the type just read, so "Switch" with "Home" fails although
    // both words are known. A refused type is not stored.
    if (m_type == DATypeButton)
        identifiers = {DAIdentifierHome, DAIdentifierSleep, DAIdentifierVolumeIncrement, DAIdentifierVolumeDecrement,
                       DAIdentifierRotack, DAIdentifierSide};
    else if (m_type == DATypeSwitch)
        identifiers = {DAIdentifierRinger};
    if (auto identifier = vb_stringFromRequiredKey(predicates, DAIdentifierKey, identifiers, &failed))
        m_identifier = *identifier;
    return !failed;
}

bool ButtonSwitchInputs::validateAndInitializeSpecifications(const core::Dictionary& specifications)
{
    m_specifications = specifications;
    m_specification = DAButtonSwitchSpecification::initWithDictionary(specifications);
    return m_specification != nullptr;
}

bool ButtonSwitchInputs::validateAndInitializeParameters(const core::Dictionary& parameters)
{
    m_parameters = parameters;
    if (m_type == DATypeButton) {
        m_buttonParameters = DAButtonParameters::initWithDictionary(parameters);
        return m_buttonParameters != nullptr;
    }
    if (m_type == DATypeSwitch) {
        m_switchParameters = DASwitchParameters::initWithDictionary(parameters);
        return m_switchParameters != nullptr;
    }
    // Reached when neither known type is stored. No record is built, and the refusal was already
    // given by the predicates.
    return true;
}

bool ButtonSwitchInputs::isSwitchTest() const
{
    return m_type == DATypeSwitch;
}

std::shared_ptr<DAParameters> ButtonSwitchInputs::parameterRecord() const
{
    if (m_type == DATypeButton)
        return m_buttonParameters;
    if (m_type == DATypeSwitch)
        return m_switchParameters;
    return nullptr;
}
