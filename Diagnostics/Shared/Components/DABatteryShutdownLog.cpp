/*
 * Turns the general log's shutdown records into dictionaries for one battery. The collector hands
 * over each record of the wanted type, the ones whose serial field matches go through
 * entryForLine, and that maps numbered fields to named keys. The two list fields go on to
 * stringToSInt16Array, which splits the text and narrows each number. There is no shared state; a
 * missing serial ends the work before the log is opened.
 */
#include <Diagnostics/Shared/Components/DABatteryShutdownLog.h>

#include <Diagnostics/Shared/Components/DADateText.h>
#include <Vexbase/VBGeneralLogCollector.h>
#include <cstdint>
#include <limits>

namespace {

// The leading integer of a text as a 32-bit reader gives it: blanks, an optional sign, digits; saturated.
int32_t leadingInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps the 64-bit value from overflowing on a long run of digits. The extra
        // 1 lets 2147483648 through, so that "-2147483648" still comes out exact.
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    value = negative ? -value : value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

core::Value int32Field(const VBLogLine& line, size_t index)
{
    return core::Value(static_cast<int32_t>(line.integerFromFieldAtIndex(index)));
}

// A missing field gives an empty list, but a field that yields empty text would give a list with
// one 0.
core::Value sint16ArrayField(const VBLogLine& line, size_t index)
{
    auto text = line.nilableStringFromFieldAtIndex(index);
    return text ? DABatteryShutdownLog::stringToSInt16Array(*text, ";") : core::Array();
}

}

core::Array DABatteryShutdownLog::stringToSInt16Array(std::string_view text, std::string_view separator)
{
    core::MutableArray values;
    auto add = [&](std::string_view piece) {
        // Only the low 16 bits are kept, read as signed: 40000 becomes -25536.
        values.append(core::Value(static_cast<int16_t>(static_cast<uint16_t>(leadingInteger(piece)))));
    };
    // An empty separator would be found at `start` again and again without moving forward, so the
    // loop below would not end.
    if (separator.empty()) {
        add(text);
        return values.build();
    }
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            // The rest is added even when empty, so "1;" gives 1 and 0.
            add(text.substr(start));
            break;
        }
        add(text.substr(start, at - start));
        start = at + separator.size();
    }
    return values.build();
}

std::optional<core::Dictionary> DABatteryShutdownLog::entryForLine(const VBLogLine& line)
{
    auto timestamp = DADateText::typeZero(line.date());
    if (!timestamp)
        return std::nullopt;
    // The order is the record's layout: the 18 keys take fields 5 to 22 in turn, so adding or
    // moving one shifts the meaning of those after it. "cycleCount", the ninth, is field 13.
    static const char* const kIntegerKeys[] = {
        "presentDepthOfDischarge",   "lifeTimeMaxRa08",           "nominalChargeCapacity",
        "previousNominalChargeCapacity", "fullChargeCapacity",    "previousFullChargeCapacity",
        "remainingCapacity",         "previousRemainingCapacity", "cycleCount",
        "lifetimeMaxDischargeCurrent", "lifetimeTimeAbove95Percent", "voltage",
        "previousVoltage",           "current",                   "previousCurrent",
        "lifetimeCyclesSincePreviousQmax", "resistanceScaleValue", "steadyStateResistance",
    };
    core::MutableDictionary entry;
    entry.set("timestamp", *timestamp);
    entry.set("previousUIPercent", line.doubleFromFieldAtIndex(3));
    entry.set("temperature", int32Field(line, 4));
    size_t field = 5;
    for (const char* key : kIntegerKeys)
        entry.set(key, int32Field(line, field++));
    entry.set("rawRaData", sint16ArrayField(line, 23));
    entry.set("averageCurrentSamples", sint16ArrayField(line, 24));
    return entry.build();
}

core::Array DABatteryShutdownLog::entriesForSerial(const std::optional<std::string>& serial)
{
    core::MutableArray entries;
    if (!serial)
        return entries.build();
    auto collector = VBGeneralLogCollector::initWithLogIDs({kRecordType});
    collector->enumerateLogLinesWithBlock([&](const std::shared_ptr<VBLogLine>& line) {
        if (line && line->blankingStringFromFieldAtIndex(2) == *serial)
            if (auto entry = entryForLine(*line))
                entries.append(*entry);
        // False lets the enumeration go on, so later records of the same battery are found too.
        return false;
    });
    return entries.build();
}
