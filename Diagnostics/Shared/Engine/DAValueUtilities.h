// Diagnostics/Shared/Engine/DAValueUtilities.h
#pragma once
#include <Core/Value.h>
#include <optional>
#include <string>

// Make values safe to store in dictionaries and arrays: a missing value becomes the explicit null, so result
// dictionaries keep their keys. The argument is returned as is (containers keep their identity).
core::Value stringOrNull(const std::optional<std::string>& string);
core::Value numberOrNull(const std::optional<core::Value>& number);
// A double as a number; NaN (the mean of nothing, a sensor's missing value) as the explicit null. Infinities
// stay numbers.
core::Value numberOrNullForDouble(double value);
core::Value dictionaryOrNull(const std::optional<core::Dictionary>& dictionary);

// Removes, in place, every key whose value is the explicit null.
void removeNullFromDictionary(core::MutableDictionary& dictionary);

// YES for a string of at least four characters; NO for none, a non-string or a shorter string.
bool isValidSerialNumber(const std::optional<core::Value>& object);
