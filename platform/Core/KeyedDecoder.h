// platform/Core/KeyedDecoder.h
#pragma once
#include <Core/Error.h>
#include <Core/KeyedArchiveFormat.h>
#include <Core/KeyedCoding.h>
#include <Core/Value.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// Reads the fields of one archived object, each with the type its reader allows (see KeyedArchive).
//
// A missing key reads as absent. A key whose value is of another type, or an object of a class that was
// not allowed for that key, also reads as absent and, like any unreadable object, marks the decoder failed:
// the whole unarchiving then fails with `error()`, so a record is never built from half its fields.
class KeyedDecoder {
public:
    using Factory = std::function<std::shared_ptr<KeyedCoding>(KeyedDecoder&)>;

    // A decoder over the fields of an archived object (as KeyedEncoder::archivedObject gives them).
    explicit KeyedDecoder(Dictionary fields);

    bool containsValue(std::string_view key) const { return lookup(key) != nullptr; }

    std::optional<int64_t> decodeInteger(std::string_view key);
    std::optional<double> decodeReal(std::string_view key);
    std::optional<Value> decodeNumber(std::string_view key);   // an integer, real or boolean
    std::optional<bool> decodeBool(std::string_view key);
    std::optional<std::string> decodeString(std::string_view key);
    std::optional<Data> decodeData(std::string_view key);
    std::optional<Date> decodeDate(std::string_view key);
    // Plain values whose every element, at any depth, is of a kind in `allowed`.
    std::optional<Value> decodeValue(std::string_view key, ValueKindSet allowed = ValueKindSet::all());
    std::optional<Array> decodeArray(std::string_view key, ValueKindSet allowed = ValueKindSet::all());
    std::optional<Dictionary> decodeDictionary(std::string_view key, ValueKindSet allowed = ValueKindSet::all());

    template <KeyedDecodable T>
    std::shared_ptr<T> decodeObjectOfClass(std::string_view key)
    {
        const Value* v = lookup(key);
        return v ? objectOfClass<T>(*v, key) : nullptr;
    }
    template <KeyedDecodable T>
    std::optional<std::vector<std::shared_ptr<T>>> decodeArrayOfObjectsOfClass(std::string_view key)
    {
        const Array* a = arrayOfObjects(key);
        if (!a)
            return std::nullopt;
        std::vector<std::shared_ptr<T>> out;
        out.reserve(a->size());
        for (const Value& item : *a) {
            auto object = objectOfClass<T>(item, key);
            if (!object)
                return std::nullopt;
            out.push_back(std::move(object));
        }
        return out;
    }
    // An object of any of the named classes, built by the factory registered for it (KeyedArchive::registerClass).
    std::shared_ptr<KeyedCoding> decodeObjectOfClasses(std::string_view key, const std::vector<std::string>& classNames);
    ErrorPtr decodeError(std::string_view key);
    std::optional<std::vector<ErrorPtr>> decodeArrayOfErrors(std::string_view key);

    // A record's reader may refuse what it read (the first failure is kept).
    void failWithError(ErrorPtr error);
    const ErrorPtr& error() const { return m_state->error; }
    bool failed() const { return m_state->error != nullptr; }

    // The archived object `v` as a T, or empty (and failed) when it is not one; `where` names it in errors.
    template <KeyedDecodable T>
    std::shared_ptr<T> objectOfClass(const Value& v, std::string_view where)
    {
        const std::string name = T::archiveClassName();
        const Dictionary* fields = objectFields(v, where, [&](const std::string& found) { return found == name; });
        if (!fields)
            return nullptr;
        KeyedDecoder nested(*fields, m_state);
        std::shared_ptr<T> object = T::initWithCoder(nested);
        return finished(std::move(object), name, where);
    }
    std::shared_ptr<KeyedCoding> objectOfClasses(const Value& v, std::string_view where,
                                                 const std::vector<std::string>& classNames);
    ErrorPtr errorFromValue(const Value& v, std::string_view where);

private:
    struct State {
        ErrorPtr error;
    };
    KeyedDecoder(Dictionary fields, std::shared_ptr<State> state);

    const Value* lookup(std::string_view key) const;
    const Value* typed(std::string_view key, ValueKind kind);
    void fail(int64_t code, std::string_view where, const std::string& what);
    const Dictionary* objectFields(const Value& v, std::string_view where,
                                   const std::function<bool(const std::string&)>& allowed);
    const Array* arrayOfObjects(std::string_view key);
    template <class P>
    P finished(P object, const std::string& className, std::string_view where)
    {
        if (failed())
            return nullptr;
        if (!object)
            failUnreadable(className, where);
        return object;
    }
    void failUnreadable(const std::string& className, std::string_view where);

    Dictionary m_fields;
    std::shared_ptr<State> m_state;
};

}
