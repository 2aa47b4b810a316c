// Diagnostics/Shared/Components/DADeviceAnswer.h
#pragma once
#include <Core/Value.h>
#include <optional>
#include <string>

// Typed reads of the device-answer service: an answer of another kind than asked counts as missing.
class DADeviceAnswer {
public:
    static std::optional<core::Value> value(const std::string& question);
    static std::optional<std::string> text(const std::string& question);
    static std::optional<core::Value> number(const std::string& question);   // a number or boolean answer
    static std::optional<core::Data> data(const std::string& question);
    static std::optional<core::Dictionary> dictionary(const std::string& question);
};
