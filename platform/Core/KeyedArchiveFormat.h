// platform/Core/KeyedArchiveFormat.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace core {

// A set of value kinds, for what a decoder accepts under one key.
class ValueKindSet {
public:
    constexpr ValueKindSet() = default;
    constexpr ValueKindSet(std::initializer_list<ValueKind> kinds)
    {
        for (ValueKind k : kinds)
            m_bits |= bit(k);
    }
    static constexpr ValueKindSet all()
    {
        ValueKindSet s;
        s.m_bits = 0x1ff;
        return s;
    }
    constexpr bool contains(ValueKind k) const { return m_bits & bit(k); }
    std::string description() const;   // "string, array"

private:
    static constexpr uint16_t bit(ValueKind k) { return static_cast<uint16_t>(1u << static_cast<unsigned>(k)); }
    uint16_t m_bits = 0;
};

// How objects and plain values share one Value tree in a keyed archive.
//
// An archived object is a dictionary whose first entry is "$class" (the class name), followed by its fields.
// A field key that starts with "$" is stored with one more "$" in front, so that no field can pass for the
// marker. A plain dictionary that itself has a "$class" key is stored wrapped, as
// {"$class": "$plain", "$value": {...}}, so that no plain value can pass for an object; every other plain
// value is stored as it is.
class KeyedArchiveFormat {
public:
    static constexpr std::string_view kClassKey = "$class";
    static constexpr std::string_view kPlainClass = "$plain";
    static constexpr std::string_view kPlainValueKey = "$value";
    static constexpr std::string_view kErrorClass = "Error";

    static constexpr const char* kErrorDomain = "core.archive";
    enum ErrorCode : int64_t {
        TypeMismatch = 1,      // a value of another kind than the reader allows
        ClassNotAllowed = 2,   // an object of a class the reader did not allow for that key
        UnknownClass = 3,      // an allowed class that no factory is registered for
        Unreadable = 4,        // the class's reader refused its fields
    };

    static std::string fieldKey(std::string_view key);
    // The class name of an archived object, or nullptr when `v` is not one.
    static const std::string* className(const Value& v);

    // A plain value as the archive stores it.
    static Value storedPlain(const Value& v);
    // A stored plain value back as it was: empty, with `why` set, when it holds an object, a malformed
    // wrapper or a kind outside `allowed` at any depth.
    static std::optional<Value> loadedPlain(const Value& stored, ValueKindSet allowed, std::string& why);
};

}
