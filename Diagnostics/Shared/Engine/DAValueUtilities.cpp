#include <Diagnostics/Shared/Engine/DAValueUtilities.h>

#include <cmath>
#include <vector>

core::Value stringOrNull(const std::optional<std::string>& string)
{
    return string ? core::Value(*string) : core::Value::null();
}

core::Value numberOrNull(const std::optional<core::Value>& number)
{
    return number ? *number : core::Value::null();
}

core::Value numberOrNullForDouble(double value)
{
    return std::isnan(value) ? core::Value::null() : core::Value(value);
}

core::Value dictionaryOrNull(const std::optional<core::Dictionary>& dictionary)
{
    return dictionary ? core::Value(*dictionary) : core::Value::null();
}

void removeNullFromDictionary(core::MutableDictionary& dictionary)
{
    // Walk a snapshot of the keys so that removing while going is safe.
    const std::vector<std::string> keys = dictionary.build().keys();
    for (const auto& key : keys) {
        auto value = dictionary.get(key);
        if (!value || value->isNull())
            dictionary.remove(key);
    }
}

namespace {

// Characters of UTF-8 text: every byte that does not continue a sequence starts one.
size_t characterCount(const std::string& text)
{
    size_t count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

}

bool isValidSerialNumber(const std::optional<core::Value>& object)
{
    if (!object)
        return false;
    const std::string* text = object->ifString();
    return text && characterCount(*text) > 3;
}
