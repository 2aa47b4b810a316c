/*
 * Asks the hardware layer a question by name and narrows the answer by kind. Each typed read goes
 * through value() and gives none both for a missing answer and for one of another kind, so callers
 * need a single check but cannot tell the two apart.
 */
#include <Diagnostics/Shared/Components/DADeviceAnswer.h>

#include <Hardware/DeviceAnswers.h>

std::optional<core::Value> DADeviceAnswer::value(const std::string& question)
{
    return hw::QDCopyAnswer(question);
}

std::optional<std::string> DADeviceAnswer::text(const std::string& question)
{
    auto answer = value(question);
    if (answer && answer->isString())
        return *answer->ifString();
    return std::nullopt;
}

std::optional<core::Value> DADeviceAnswer::number(const std::string& question)
{
    auto answer = value(question);
    // The value is passed on unconverted, so the caller still sees which kind of number it was.
    if (answer && answer->isNumber())
        return answer;
    return std::nullopt;
}

std::optional<core::Data> DADeviceAnswer::data(const std::string& question)
{
    auto answer = value(question);
    if (answer && answer->isData())
        return *answer->ifData();
    return std::nullopt;
}

std::optional<core::Dictionary> DADeviceAnswer::dictionary(const std::string& question)
{
    auto answer = value(question);
    if (answer && answer->isDictionary())
        return *answer->ifDictionary();
    return std::nullopt;
}
