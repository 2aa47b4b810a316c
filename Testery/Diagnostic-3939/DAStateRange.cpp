/*
 * Turns dictionaries with inclusive "start" and "finish" numbers into location and length pairs.
 * Both ranges share one failure flag, so a single bad range refuses the whole record.
 */
#include <Testery/Diagnostic-3939/DAStateRange.h>

#include <Vexbase/VBDictionaryReaders.h>

DAFrameRange DAStateRange::frameRange(const core::Dictionary& range, bool* failed)
{
    auto start = vb_numberFromRequiredKey(range, "start", 0, 1000, failed);
    auto finish = vb_numberFromRequiredKey(range, "finish", 0, 1000, failed);
    if (!start || !finish)
        return {};
    int64_t first = start->integerValue();
    int64_t last = finish->integerValue();
    // A finish one below the start is a range of no frames; a lower one would be a negative length.
    if (last < first - 1) {
        *failed = true;
        return {};
    }
    // Both ends count, hence the added one: start 4 and finish 6 give {4, 3}, while start 4 and
    // finish 3 give {4, 0}.
    return {static_cast<uint32_t>(first), static_cast<uint32_t>(last - first + 1)};
}

std::shared_ptr<DAStateRange> DAStateRange::initWithDictionary(const core::Dictionary& dictionary)
{
    if (!isUsable(dictionary))
        return nullptr;
    bool failed = false;
    auto record = std::make_shared<DAStateRange>();
    if (auto display = vb_dictionaryFromRequiredKey(dictionary, "displayAssetRange", &failed))
        record->m_displayAssetRange = frameRange(*display, &failed);
    // A missing transition keeps its default length of 0, but one that is present and malformed
    // fails the record.
    if (dictionary.get("transitionAssetRange")) {
        if (auto transition = vb_dictionaryFromRequiredKey(dictionary, "transitionAssetRange", &failed))
            record->m_transitionAssetRange = frameRange(*transition, &failed);
    }
    return failed ? nullptr : record;
}
