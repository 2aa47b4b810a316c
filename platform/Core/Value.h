// platform/Core/Value.h
#pragma once
#include <Core/Date.h>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace core {

class Value;
class Array;
class Dictionary;

enum class ValueKind { Null, Boolean, Integer, Real, String, Data, Date, Array, Dictionary };
const char* kindName(ValueKind);

// An immutable, shared byte buffer. Copies share the bytes; identity tells two equal buffers apart.
class Data {
public:
    Data();
    explicit Data(std::vector<uint8_t> bytes);
    Data(const void* bytes, size_t size);
    static Data fromString(std::string_view text);

    const uint8_t* bytes() const { return m_bytes->data(); }
    size_t size() const { return m_bytes->size(); }
    bool empty() const { return m_bytes->empty(); }
    const std::vector<uint8_t>& vector() const { return *m_bytes; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes()), size()}; }

    bool isIdentical(const Data& other) const { return m_bytes == other.m_bytes; }
    bool operator==(const Data& other) const { return isIdentical(other) || *m_bytes == *other.m_bytes; }
    std::string description() const;

private:
    std::shared_ptr<const std::vector<uint8_t>> m_bytes;
};

// An immutable, shared ordered list of values. Build one with MutableArray or from a list.
class Array {
public:
    Array();
    Array(std::initializer_list<Value> values);
    explicit Array(std::vector<Value> values);

    size_t size() const;
    bool empty() const { return size() == 0; }
    const Value& operator[](size_t index) const;
    std::optional<Value> at(size_t index) const;   // absent past the end
    std::vector<Value>::const_iterator begin() const;
    std::vector<Value>::const_iterator end() const;
    const std::vector<Value>& values() const;
    bool contains(const Value& value) const;

    bool isIdentical(const Array& other) const { return m_values == other.m_values; }
    bool operator==(const Array& other) const;
    std::string description() const;

private:
    std::shared_ptr<const std::vector<Value>> m_values;
};

// An immutable, shared dictionary with string keys. Keys keep the order in which they were first set.
class Dictionary {
public:
    using Entry = std::pair<std::string, Value>;

    Dictionary();
    Dictionary(std::initializer_list<Entry> entries);
    explicit Dictionary(std::vector<Entry> entries);   // a later duplicate key replaces the earlier value

    size_t size() const;
    bool empty() const { return size() == 0; }
    std::optional<Value> get(std::string_view key) const;   // absent when the key is not there
    const Value* find(std::string_view key) const;           // nullptr when the key is not there
    bool contains(std::string_view key) const { return find(key) != nullptr; }
    std::vector<std::string> keys() const;
    const std::vector<Entry>& entries() const;
    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    bool isIdentical(const Dictionary& other) const { return m_storage == other.m_storage; }
    bool operator==(const Dictionary& other) const;   // same keys with equal values, in any order
    std::string description() const;

    struct Storage;

private:
    explicit Dictionary(std::shared_ptr<const Storage> storage) : m_storage(std::move(storage)) {}
    friend class MutableDictionary;
    std::shared_ptr<const Storage> m_storage;
};

// The one value type for what crosses dictionaries, files and processes. A default Value is the explicit null.
class Value {
public:
    struct Null {
        bool operator==(const Null&) const { return true; }
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : m_v(b) {}
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    Value(T i) : m_v(static_cast<int64_t>(i)) {}
    Value(double d) : m_v(d) {}
    Value(float f) : m_v(static_cast<double>(f)) {}
    Value(const char* s) : m_v(std::string(s)) {}
    Value(std::string s) : m_v(std::move(s)) {}
    Value(std::string_view s) : m_v(std::string(s)) {}
    Value(Data d) : m_v(std::move(d)) {}
    Value(Date d) : m_v(d) {}
    Value(Array a) : m_v(std::move(a)) {}
    Value(Dictionary d) : m_v(std::move(d)) {}

    static Value null() { return Value(); }

    ValueKind kind() const { return static_cast<ValueKind>(m_v.index()); }
    bool isNull() const { return kind() == ValueKind::Null; }
    bool isBoolean() const { return kind() == ValueKind::Boolean; }
    bool isInteger() const { return kind() == ValueKind::Integer; }
    bool isReal() const { return kind() == ValueKind::Real; }
    bool isNumber() const { return isInteger() || isReal() || isBoolean(); }   // what a number object could hold
    bool isString() const { return kind() == ValueKind::String; }
    bool isData() const { return kind() == ValueKind::Data; }
    bool isDate() const { return kind() == ValueKind::Date; }
    bool isArray() const { return kind() == ValueKind::Array; }
    bool isDictionary() const { return kind() == ValueKind::Dictionary; }

    // Exact access: the value when it is of that kind, otherwise nullptr.
    const bool* ifBoolean() const { return std::get_if<bool>(&m_v); }
    const int64_t* ifInteger() const { return std::get_if<int64_t>(&m_v); }
    const double* ifReal() const { return std::get_if<double>(&m_v); }
    const std::string* ifString() const { return std::get_if<std::string>(&m_v); }
    const Data* ifData() const { return std::get_if<Data>(&m_v); }
    const Date* ifDate() const { return std::get_if<Date>(&m_v); }
    const Array* ifArray() const { return std::get_if<Array>(&m_v); }
    const Dictionary* ifDictionary() const { return std::get_if<Dictionary>(&m_v); }

    // Lenient conversions of a number or string, as a number object or string would give them:
    // numbers convert between kinds; a string is parsed from its start; anything else gives 0 / NO / "".
    bool boolValue() const;
    int64_t integerValue() const;
    double doubleValue() const;
    std::string stringValue() const;   // a string as is, a number in its text form, else the description

    // Equality is deep; identity is "the very same object" for containers and data, equality for scalars.
    // An integer and a real are equal when they hold the same number; a boolean equals only booleans.
    bool operator==(const Value& other) const;
    bool isIdentical(const Value& other) const;

    std::string description() const;   // text form: strings plain at top level, quoted inside containers

private:
    std::variant<Null, bool, int64_t, double, std::string, Data, Date, Array, Dictionary> m_v;
};

// Builders: collect values, then `build()` an immutable container (the builder may go on being used).
class MutableArray {
public:
    MutableArray() = default;
    explicit MutableArray(const Array& from) : m_values(from.values()) {}
    void append(Value value) { m_values.push_back(std::move(value)); }
    void insert(size_t index, Value value);
    void removeAt(size_t index);
    void clear() { m_values.clear(); }
    size_t size() const { return m_values.size(); }
    const Value& operator[](size_t index) const { return m_values[index]; }
    Array build() const { return Array(m_values); }

private:
    std::vector<Value> m_values;
};

class MutableDictionary {
public:
    MutableDictionary() = default;
    explicit MutableDictionary(const Dictionary& from);
    MutableDictionary(const MutableDictionary& other);
    MutableDictionary& operator=(const MutableDictionary& other);
    MutableDictionary(MutableDictionary&&) = default;
    MutableDictionary& operator=(MutableDictionary&&) = default;
    void set(std::string key, Value value);   // replaces in place, keeping the key's first position
    void remove(std::string_view key);
    void addEntries(const Dictionary& other);
    std::optional<Value> get(std::string_view key) const;
    bool contains(std::string_view key) const;
    size_t size() const { return m_entries.size(); }
    Dictionary build() const { return Dictionary(m_entries); }

private:
    void reindex();
    std::vector<Dictionary::Entry> m_entries;
    std::unordered_map<std::string, size_t> m_index;
};

}
