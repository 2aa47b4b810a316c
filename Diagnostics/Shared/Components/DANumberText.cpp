/*
 * Picks the text form by the kind of number, with reals passed on to the double overload. The real
 * overloads deal with nan and infinity first, so only finite values reach the formatter.
 */
#include <Diagnostics/Shared/Components/DANumberText.h>

#include <Core/Format.h>
#include <cmath>

std::optional<std::string> DANumberText::decimalText(const core::Value& number)
{
    if (const bool* b = number.ifBoolean())
        return std::string(*b ? "1" : "0");
    if (const int64_t* i = number.ifInteger())
        return std::to_string(*i);
    if (const double* d = number.ifReal())
        return decimalText(*d);
    return std::nullopt;
}

std::string DANumberText::decimalText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0 ? "-inf" : "inf";
    // Sixteen significant digits keep 0.1 as "0.1", where seventeen would show
    // 0.10000000000000001.
    return core::format("%.16g", value);
}

std::string DANumberText::decimalText(float value)
{
    if (std::isnan(value) || std::isinf(value))
        return decimalText(static_cast<double>(value));
    // Seven digits hide the error that widening to double exposes: 0.1f still gives "0.1".
    return core::format("%.7g", static_cast<double>(value));
}
