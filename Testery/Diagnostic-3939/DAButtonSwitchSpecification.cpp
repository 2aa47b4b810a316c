/*
 * Builds the animation's placement and sprite sheet from two nested dictionaries, both of them
 * required.
 */
#include <Testery/Diagnostic-3939/DAButtonSwitchSpecification.h>

#include <Vexbase/VBDictionaryReaders.h>

std::shared_ptr<DAButtonSwitchSpecification> DAButtonSwitchSpecification::initWithDictionary(
    const core::Dictionary& dictionary)
{
    if (!isUsable(dictionary))
        return nullptr;
    bool failed = false;
    auto record = std::make_shared<DAButtonSwitchSpecification>();
    if (auto position = vb_dictionaryFromRequiredKey(dictionary, "position", &failed)) {
        // The 0 for a bad number is only a filler: failed is set then, and the record is dropped
        // at the end.
        auto number = [&](const char* key) {
            auto value = vb_numberFromRequiredKey(*position, key, -5000, 5000, &failed);
            return value ? static_cast<float>(value->doubleValue()) : 0.0f;
        };
        record->m_position = ui::Rect{number("x"), number("y"), number("w"), number("h")};
    }
    // A bad asset leaves m_asset null without setting failed, so the return tests both.
    if (auto asset = vb_dictionaryFromRequiredKey(dictionary, "asset", &failed))
        record->m_asset = DAAsset::initWithDictionary(*asset);
    return failed || !record->m_asset ? nullptr : record;
}
