// Date text from inputs dictionaries and crash reports: read, write back, read again to the same date.
#include <Vexbase/VBDateText.h>
#include <cmath>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto date = VBDateText::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!date)
        return 0;
    if (auto text = VBDateText::formatPrecise(*date)) {
        auto again = VBDateText::parse(*text);
        if (!again || std::fabs(again->timeIntervalSince1970() - date->timeIntervalSince1970()) >= 0.001)
            std::abort();
    }
    (void)VBDateText::formatCrashReport(*date);
    return 0;
}
