// One general-log line: the parser, the cheap type test and every field reader must agree and never fail.
#include <Vexbase/VBGeneralLogFormat.h>
#include <Vexbase/VBLogLine.h>
#include <Vexbase/VBThermalLogLine.h>
#include <Vexbase/VBUsageLogLine.h>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto line = VBLogLine::lineWithText(text);
    std::string scratch;
    auto type = VBGeneralLogFormat::typeOfLine(text, scratch);
    if (!line)
        return 0;
    // A line that parses has a type, and the cheap test must see the same one.
    if (!type || *type != line->type())
        std::abort();
    for (size_t i = 0; i < line->fields().size() + 2; ++i) {
        (void)line->integerFromFieldAtIndex(i);
        (void)line->doubleFromFieldAtIndex(i);
        (void)line->blankingStringFromFieldAtIndex(i);
        (void)line->nilableStringFromFieldAtIndex(i);
    }
    (void)line->bundleID();
    VBThermalLogLine thermal(*line);
    (void)thermal.maxTemp();
    VBUsageLogLine usage(*line);
    (void)usage.usageTime();
    // What is written back reads back the same.
    std::vector<std::string> own(line->fields().begin() + 2, line->fields().end());
    auto again = VBGeneralLogFormat::formatLine(line->date(), line->type(), own);
    if (again) {
        auto reread = VBGeneralLogFormat::parseLine(std::string_view(*again).substr(0, again->size() - 1));
        if (again->size() - 1 <= VBGeneralLogFormat::kMaxLineLength && (!reread || reread->fields[1] != line->type()))
            std::abort();
    }
    return 0;
}
