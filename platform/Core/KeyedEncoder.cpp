/*
 * Turns an object into a dictionary value by letting it write its own fields into a fresh encoder.
 * The typed calls wrap their argument in a Value and end in put, which maps the caller's key
 * before storing it. Nested objects and errors get an encoder of their own, whose built dictionary
 * becomes the field's value. The class marker bypasses put and is set before the fields, so it
 * comes first.
 */
#include <Core/KeyedEncoder.h>

#include <Core/KeyedArchiveFormat.h>

namespace core {

void KeyedEncoder::put(std::string_view key, Value value)
{
    m_fields.set(KeyedArchiveFormat::fieldKey(key), std::move(value));
}

void KeyedEncoder::encodeInteger(std::string_view key, int64_t value) { put(key, Value(value)); }
void KeyedEncoder::encodeReal(std::string_view key, double value) { put(key, Value(value)); }
void KeyedEncoder::encodeBool(std::string_view key, bool value) { put(key, Value(value)); }
void KeyedEncoder::encodeString(std::string_view key, std::string_view value) { put(key, Value(value)); }
void KeyedEncoder::encodeData(std::string_view key, const Data& value) { put(key, Value(value)); }
void KeyedEncoder::encodeDate(std::string_view key, Date value) { put(key, Value(value)); }

void KeyedEncoder::encodeValue(std::string_view key, const std::optional<Value>& value)
{
    if (value)
        put(key, KeyedArchiveFormat::storedPlain(*value));
}

void KeyedEncoder::encodeObject(std::string_view key, const KeyedCoding& object) { put(key, archivedObject(object)); }

// An empty pointer leaves the key untouched, so a value encoded earlier under the same key stays.
void KeyedEncoder::encodeObject(std::string_view key, const std::shared_ptr<const KeyedCoding>& object)
{
    if (object)
        encodeObject(key, *object);
}

void KeyedEncoder::encodeError(std::string_view key, const ErrorPtr& error)
{
    if (error)
        put(key, archivedError(*error));
}

void KeyedEncoder::encodeErrors(std::string_view key, const std::vector<ErrorPtr>& errors)
{
    std::vector<Value> items;
    items.reserve(errors.size());
    for (const auto& error : errors)
        if (error)
            items.push_back(archivedError(*error));
    // Written even when no error was left to store, so an empty list becomes an empty array and
    // not a missing key.
    put(key, Array(std::move(items)));
}

Value KeyedEncoder::archivedObject(const KeyedCoding& object)
{
    KeyedEncoder nested;
    nested.m_fields.set(std::string(KeyedArchiveFormat::kClassKey), object.className());
    // A field that is itself an object comes back here through encodeObject, one level of
    // recursion per nesting, so the objects must not form a cycle.
    object.encodeWithCoder(nested);
    return nested.m_fields.build();
}

Value KeyedEncoder::archivedError(const Error& error)
{
    KeyedEncoder nested;
    nested.m_fields.set(std::string(KeyedArchiveFormat::kClassKey), std::string(KeyedArchiveFormat::kErrorClass));
    nested.encodeString("domain", error.domain());
    nested.encodeInteger("code", error.code());
    nested.encodeString("description", error.localizedDescription());
    if (!error.userInfo().empty())
        nested.encodeValue("userInfo", Value(error.userInfo()));
    return nested.m_fields.build();
}

}
