// platform/Vexbase/VBDictionaryReaders.h
#pragma once
#include <Core/Value.h>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Readers of inputs dictionaries. Every reader takes the key and a pointer to the failed flag shared by one
// whole validation; a reader only ever sets that flag (a null pointer is allowed and ignored).
//
// - Required readers set the flag for a missing key or a bad value.
// - Readers with a default give the default for a missing key and set the flag for a bad value.
// - A failed read gives nothing (false for booleans).
// - Numbers: integers, reals and booleans, finite only (NaN and infinities are bad), within inclusive bounds.
//   The value comes back as given: an integer stays an integer.
// - Strings are measured in characters (code points), not bytes.
// - An explicit null under a key is a bad value, not a missing key.

// Element classes an array reader accepts. `Number` takes integers, reals and booleans (finite only).
enum class VBClass { String, Number, Dictionary, Array, Data, Date, Null };
using VBClassSet = std::vector<VBClass>;
using VBStringSet = std::set<std::string, std::less<>>;
using VBElementValidator = std::function<bool(const core::Value&)>;

bool vb_valueIsOfClass(const core::Value& value, VBClass cls);
size_t vb_characterCount(std::string_view utf8);

std::optional<core::Value> vb_numberFromRequiredKey(const core::Dictionary& dictionary, std::string_view key,
                                                    double lowerBound, double upperBound, bool* failed);
std::optional<core::Value> vb_numberFromKey(const core::Dictionary& dictionary, std::string_view key,
                                            double lowerBound, double upperBound, const core::Value& defaultValue,
                                            bool* failed);

bool vb_boolFromRequiredKey(const core::Dictionary& dictionary, std::string_view key, bool* failed);
bool vb_boolFromKey(const core::Dictionary& dictionary, std::string_view key, bool defaultValue, bool* failed);

std::optional<std::string> vb_stringFromRequiredKey(const core::Dictionary& dictionary, std::string_view key,
                                                    size_t maxLength, bool* failed);
std::optional<std::string> vb_stringFromRequiredKey(const core::Dictionary& dictionary, std::string_view key,
                                                    const VBStringSet& inSet, bool* failed);

std::optional<core::Dictionary> vb_dictionaryFromRequiredKey(const core::Dictionary& dictionary,
                                                             std::string_view key, bool* failed);
// Only the listed keys may appear in the dictionary read.
std::optional<core::Dictionary> vb_dictionaryFromRequiredKey(const core::Dictionary& dictionary,
                                                             std::string_view key, const VBStringSet& limitedToKeys,
                                                             bool* failed);
std::optional<core::Dictionary> vb_dictionaryFromKey(const core::Dictionary& dictionary, std::string_view key,
                                                     const core::Dictionary& defaultValue, bool* failed);

// Arrays of at most maxLength elements, each of one of `types` and accepted by the validator when one is given.
std::optional<core::Array> vb_arrayFromRequiredKey(const core::Dictionary& dictionary, std::string_view key,
                                                   const VBClassSet& types, size_t maxLength, bool* failed,
                                                   const VBElementValidator& validator = {});
// Arrays of at most maxLength strings, each one of `inSet`.
std::optional<core::Array> vb_arrayFromRequiredKey(const core::Dictionary& dictionary, std::string_view key,
                                                   const VBStringSet& inSet, size_t maxLength, bool* failed);
std::optional<core::Array> vb_arrayFromKey(const core::Dictionary& dictionary, std::string_view key,
                                           const VBClassSet& types, size_t maxLength,
                                           const core::Array& defaultValue, bool* failed,
                                           const VBElementValidator& validator = {});
