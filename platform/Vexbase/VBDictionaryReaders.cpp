/*
 * Reads values of an expected kind from a dictionary and reports misfits through a shared flag.
 * The readers for required keys do the checking: a missing or unfitting value sets `failed` and
 * yields nothing, or false for a boolean. The readers with a default use it only when the key is
 * absent and otherwise hand over to the required form, so a bad value that is present fails
 * instead of falling back. The flag is never cleared, so a caller can set it to false, read many
 * keys and test it once.
 */
#include <Vexbase/VBDictionaryReaders.h>

#include <algorithm>
#include <cmath>

using core::Array;
using core::Dictionary;
using core::Value;

namespace {

// Callers may pass a null pointer when they need no flag.
void setFailed(bool* failed)
{
    if (failed)
        *failed = true;
}

// Booleans count as numbers throughout these readers; infinities and NaN do not.
bool isFiniteNumber(const Value& value)
{
    if (value.isBoolean() || value.isInteger())
        return true;
    if (const double* d = value.ifReal())
        return std::isfinite(*d);
    return false;
}

// The value under the key, or nullptr when the key is not there.
const Value* lookup(const Dictionary& dictionary, std::string_view key) { return dictionary.find(key); }

bool numberWithin(const Value& value, double lowerBound, double upperBound)
{
    if (!isFiniteNumber(value))
        return false;
    if (const int64_t* i = value.ifInteger()) {
        // Long double holds every 64-bit integer exactly, so large integers are not rounded at the bounds.
        long double v = static_cast<long double>(*i);
        // Both bounds belong to the range.
        return v >= static_cast<long double>(lowerBound) && v <= static_cast<long double>(upperBound);
    }
    double d = value.doubleValue();
    return d >= lowerBound && d <= upperBound;
}

bool arrayAcceptable(const Array& array, size_t maxLength, const std::function<bool(const Value&)>& elementOK)
{
    // The length is checked first, so the elements of an array that is too long are not visited.
    // An empty array passes whatever the element test is.
    if (array.size() > maxLength)
        return false;
    return std::all_of(array.begin(), array.end(), elementOK);
}

// An empty set of types matches no value, so with it only an empty array can pass.
bool ofAnyClass(const Value& value, const VBClassSet& types)
{
    return std::any_of(types.begin(), types.end(), [&](VBClass c) { return vb_valueIsOfClass(value, c); });
}

}

bool vb_valueIsOfClass(const Value& value, VBClass cls)
{
    switch (cls) {
    case VBClass::String: return value.isString();
    // Stricter than a plain type test: a real must also be finite, and a boolean passes.
    case VBClass::Number: return isFiniteNumber(value);
    case VBClass::Dictionary: return value.isDictionary();
    case VBClass::Array: return value.isArray();
    case VBClass::Data: return value.isData();
    case VBClass::Date: return value.isDate();
    case VBClass::Null: return value.isNull();
    }
    // Reached only for a number cast to VBClass that is none of its enumerators.
    return false;
}

// Counts code points, not bytes or visible characters: the bytes C3 A9 (one accented letter) count
// 1, a letter followed by a combining mark counts 2. Malformed text is not detected.
size_t vb_characterCount(std::string_view utf8)
{
    // Every byte that is not a continuation byte starts a character.
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(),
                                             [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Answers the stored value itself rather than a double, so an integer stays an integer for the
// caller.
std::optional<Value> vb_numberFromRequiredKey(const Dictionary& dictionary, std::string_view key, double lowerBound,
                                              double upperBound, bool* failed)
{
    const Value* v = lookup(dictionary, key);
    if (!v || !numberWithin(*v, lowerBound, upperBound)) {
        setFailed(failed);
        return std::nullopt;
    }
    return *v;
}

// The default is returned as given, without a check against the bounds.
std::optional<Value> vb_numberFromKey(const Dictionary& dictionary, std::string_view key, double lowerBound,
                                      double upperBound, const Value& defaultValue, bool* failed)
{
    if (!lookup(dictionary, key))
        return defaultValue;
    return vb_numberFromRequiredKey(dictionary, key, lowerBound, upperBound, failed);
}

// False can mean a stored false or a failure; only `failed` tells them apart. Finite numbers are
// accepted besides booleans.
bool vb_boolFromRequiredKey(const Dictionary& dictionary, std::string_view key, bool* failed)
{
    const Value* v = lookup(dictionary, key);
    if (!v || !isFiniteNumber(*v)) {
        setFailed(failed);
        return false;
    }
    return v->boolValue();
}

bool vb_boolFromKey(const Dictionary& dictionary, std::string_view key, bool defaultValue, bool* failed)
{
    if (!lookup(dictionary, key))
        return defaultValue;
    return vb_boolFromRequiredKey(dictionary, key, failed);
}

std::optional<std::string> vb_stringFromRequiredKey(const Dictionary& dictionary, std::string_view key,
                                                    size_t maxLength, bool* failed)
{
    const Value* v = lookup(dictionary, key);
    const std::string* s = v ? v->ifString() : nullptr;
    // The limit is in characters, so a string may hold more bytes than maxLength; exactly
    // maxLength characters still fit.
    if (!s || vb_characterCount(*s) > maxLength) {
        setFailed(failed);
        return std::nullopt;
    }
    return *s;
}

std::optional<std::string> vb_stringFromRequiredKey(const Dictionary& dictionary, std::string_view key,
                                                    const VBStringSet& inSet, bool* failed)
{
    const Value* v = lookup(dictionary, key);
    const std::string* s = v ? v->ifString() : nullptr;
    // The match is on the whole string, so the set also bounds what lengths can occur.
    if (!s || !inSet.contains(*s)) {
        setFailed(failed);
        return std::nullopt;
    }
    return *s;
}

std::optional<Dictionary> vb_dictionaryFromRequiredKey(const Dictionary& dictionary, std::string_view key,
                                                       bool* failed)
{
    const Value* v = lookup(dictionary, key);
    const Dictionary* d = v ? v->ifDictionary() : nullptr;
    if (!d) {
        setFailed(failed);
        return std::nullopt;
    }
    return *d;
}

std::optional<Dictionary> vb_dictionaryFromRequiredKey(const Dictionary& dictionary, std::string_view key,
                                                       const VBStringSet& limitedToKeys, bool* failed)
{
    // The inner reader has already set `failed` when this comes back empty.
    auto d = vb_dictionaryFromRequiredKey(dictionary, key, failed);
    if (!d)
        return std::nullopt;
    // One unlisted key refuses the whole dictionary. Listed keys need not be present, so an empty
    // dictionary passes, and the values are not examined.
    for (const auto& [k, value] : *d) {
        if (!limitedToKeys.contains(k)) {
            setFailed(failed);
            return std::nullopt;
        }
    }
    return d;
}

std::optional<Dictionary> vb_dictionaryFromKey(const Dictionary& dictionary, std::string_view key,
                                               const Dictionary& defaultValue, bool* failed)
{
    // Only absence selects the default; a value that is not a dictionary fails in the call below.
    if (!lookup(dictionary, key))
        return defaultValue;
    return vb_dictionaryFromRequiredKey(dictionary, key, failed);
}

std::optional<Array> vb_arrayFromRequiredKey(const Dictionary& dictionary, std::string_view key,
                                             const VBClassSet& types, size_t maxLength, bool* failed,
                                             const VBElementValidator& validator)
{
    const Value* v = lookup(dictionary, key);
    const Array* a = v ? v->ifArray() : nullptr;
    // The order matters: the array must exist before it is measured, and an element's type is
    // checked before the validator sees it, so a validator can rely on getting one of `types`. An
    // empty validator accepts every element of those types.
    bool ok = a && arrayAcceptable(*a, maxLength, [&](const Value& element) {
        return ofAnyClass(element, types) && (!validator || validator(element));
    });
    if (!ok) {
        setFailed(failed);
        return std::nullopt;
    }
    return *a;
}

std::optional<Array> vb_arrayFromRequiredKey(const Dictionary& dictionary, std::string_view key,
                                             const VBStringSet& inSet, size_t maxLength, bool* failed)
{
    // Limiting the types to strings is what allows the validator to dereference ifString: other
    // elements are refused before it runs.
    return vb_arrayFromRequiredKey(dictionary, key, VBClassSet{VBClass::String}, maxLength, failed,
                                   [&](const Value& element) { return inSet.contains(*element.ifString()); });
}

std::optional<Array> vb_arrayFromKey(const Dictionary& dictionary, std::string_view key, const VBClassSet& types,
                                     size_t maxLength, const Array& defaultValue, bool* failed,
                                     const VBElementValidator& validator)
{
    // The default skips the type, length and validator checks, so the caller answers for its
    // contents.
    if (!lookup(dictionary, key))
        return defaultValue;
    return vb_arrayFromRequiredKey(dictionary, key, types, maxLength, failed, validator);
}
