/*
 * Builds a button test's parameters, the shared keys first and then the segments. A failure in
 * either gives null, not a partly filled record.
 */
#include <Testery/Diagnostic-3939/DAButtonParameters.h>

#include <Vexbase/VBDictionaryReaders.h>

std::shared_ptr<DAButtonParameters> DAButtonParameters::initWithDictionary(const core::Dictionary& dictionary)
{
    if (!isUsable(dictionary))
        return nullptr;
    bool failed = false;
    auto record = std::make_shared<DAButtonParameters>();
    record->readParameters(dictionary, &failed);
    auto segments = vb_arrayFromRequiredKey(dictionary, "segments", {VBClass::Dictionary}, 100, &failed);
    if (failed || !segments)
        return nullptr;
    // Nothing comes back if one segment is bad; an empty list passes.
    auto list = specificationFromArray<DAButtonSegment>(*segments);
    if (!list)
        return nullptr;
    record->m_segments = std::move(*list);
    return record;
}
