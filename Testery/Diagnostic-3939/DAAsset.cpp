/*
 * Builds a sprite sheet record from its dictionary, converting the frame size from points to
 * pixels with the main screen's scale at that moment. A later change of scale does not alter the
 * record.
 */
#include <Testery/Diagnostic-3939/DAAsset.h>

#include <UI/Screen.h>
#include <Vexbase/VBDictionaryReaders.h>

std::shared_ptr<DAAsset> DAAsset::initWithDictionary(const core::Dictionary& dictionary)
{
    if (!isUsable(dictionary))
        return nullptr;
    bool failed = false;
    auto record = std::make_shared<DAAsset>();
    if (auto name = vb_stringFromRequiredKey(dictionary, "name", 100, &failed))
        record->m_name = *name;
    auto height = vb_numberFromRequiredKey(dictionary, "frameHeight", 0, 5000, &failed);
    auto width = vb_numberFromRequiredKey(dictionary, "frameWidth", 0, 5000, &failed);
    // Has to stay ahead of the conversion, which dereferences width and height without a check of
    // its own.
    if (failed)
        return nullptr;
    const double scale = ui::Screen::mainScreen()->scale();
    record->m_width = static_cast<float>(width->doubleValue() * scale);
    record->m_height = static_cast<float>(height->doubleValue() * scale);
    return record;
}
