/*
 * Builds one button segment from its own two keys and a frame range read from the same dictionary.
 */
#include <Testery/Diagnostic-3939/DAButtonSegment.h>

#include <Vexbase/VBDictionaryReaders.h>

std::shared_ptr<DAButtonSegment> DAButtonSegment::initWithDictionary(const core::Dictionary& dictionary)
{
    if (!isUsable(dictionary))
        return nullptr;
    bool failed = false;
    auto record = std::make_shared<DAButtonSegment>();
    if (auto location = vb_stringFromRequiredKey(dictionary, "location", 100, &failed))
        record->m_location = *location;
    if (auto actions = vb_numberFromRequiredKey(dictionary, "numberOfActions", 1, 100, &failed))
        record->m_numberOfActions = static_cast<int32_t>(actions->integerValue());
    // The range reader takes no failed flag and reports by returning null, so the return tests
    // both.
    record->m_range = DAStateRange::initWithDictionary(dictionary);
    return failed || !record->m_range ? nullptr : record;
}
