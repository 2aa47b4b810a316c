/*
 * Builds a switch test's parameters in stages, giving null as soon as a stage cannot continue: the
 * shared parameters and starting state first, then the list of states.
 */
#include <Testery/Diagnostic-3939/DASwitchParameters.h>

#include <Vexbase/VBDictionaryReaders.h>

std::shared_ptr<DASwitchParameters> DASwitchParameters::initWithDictionary(const core::Dictionary& dictionary)
{
    if (!isUsable(dictionary))
        return nullptr;
    bool failed = false;
    auto record = std::make_shared<DASwitchParameters>();
    record->readParameters(dictionary, &failed);
    if (auto starting = vb_stringFromRequiredKey(dictionary, "startingState", VBStringSet{"on", "off"}, &failed))
        record->m_startingState = *starting == "on" ? 1 : 0;
    auto states = vb_arrayFromRequiredKey(dictionary, "states", {VBClass::Dictionary}, 100, &failed);
    // Checked before the conversion below, which dereferences `states`.
    if (failed || !states)
        return nullptr;
    auto list = specificationFromArray<DASwitchState>(*states);
    if (!list)
        return nullptr;
    record->m_states = std::move(*list);
    return record;
}
