/*
 * Reads a switch state's frame ranges from the state's own dictionary, and refuses the state when
 * they are invalid.
 */
#include <Testery/Diagnostic-3939/DASwitchState.h>

std::shared_ptr<DASwitchState> DASwitchState::initWithDictionary(const core::Dictionary& dictionary)
{
    if (!isUsable(dictionary))
        return nullptr;
    auto record = std::make_shared<DASwitchState>();
    record->m_range = DAStateRange::initWithDictionary(dictionary);
    return record->m_range ? record : nullptr;
}
