// platform/Core/KeyedEncoder.h
#pragma once
#include <Core/Error.h>
#include <Core/KeyedCoding.h>
#include <Core/Value.h>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace core {

// Collects the fields of one object for a keyed archive (see KeyedArchive). Fields keep the order in which
// they were encoded; encoding a key again replaces its value.
class KeyedEncoder {
public:
    void encodeInteger(std::string_view key, int64_t value);
    void encodeReal(std::string_view key, double value);
    void encodeBool(std::string_view key, bool value);
    void encodeString(std::string_view key, std::string_view value);
    void encodeData(std::string_view key, const Data& value);
    void encodeDate(std::string_view key, Date value);
    // Any plain value, containers nested to any depth; an absent value writes nothing.
    void encodeValue(std::string_view key, const std::optional<Value>& value);
    void encodeObject(std::string_view key, const KeyedCoding& object);
    void encodeObject(std::string_view key, const std::shared_ptr<const KeyedCoding>& object);   // empty: nothing
    template <class T>
        requires std::derived_from<T, KeyedCoding>
    void encodeObjects(std::string_view key, const std::vector<std::shared_ptr<T>>& objects)
    {
        std::vector<Value> items;
        items.reserve(objects.size());
        for (const auto& object : objects)
            if (object)   // an array of objects has no place for an absent one
                items.push_back(archivedObject(*object));
        put(key, Array(std::move(items)));
    }
    void encodeError(std::string_view key, const ErrorPtr& error);   // empty: nothing
    void encodeErrors(std::string_view key, const std::vector<ErrorPtr>& errors);

    // The object's archived form: its class marker, then the fields it encodes.
    static Value archivedObject(const KeyedCoding& object);
    static Value archivedError(const Error& error);

private:
    void put(std::string_view key, Value value);
    MutableDictionary m_fields;
};

}
