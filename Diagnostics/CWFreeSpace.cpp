// Diagnostics/CWFreeSpace.cpp
#include <Core/Format.h>
#include <Core/Preferences.h>
#include <Diagnostics/CWFreeSpace.h>
#include <Hardware/DeviceAnswers.h>
#include <cctype>
#include <cmath>
#include <limits>

namespace {

// The leading decimal integer of a text (spaces, a sign, digits), clamped to the 64-bit range; 0 without one.
int64_t leadingInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    uint64_t magnitude = 0;
    // A negative number may be one larger in magnitude, because the 64-bit range reaches one
    // further below zero than above it.
    const uint64_t limit = negative ? uint64_t(std::numeric_limits<int64_t>::max()) + 1
                                    : uint64_t(std::numeric_limits<int64_t>::max());
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        uint64_t digit = uint64_t(text[i] - '0');
        // Tested before multiplying, so the product cannot overflow. For twenty nines, the first
        // 18 fit; at the 19th, 999999999999999999 exceeds (limit - 9) / 10 = 922337203685477579,
        // and the result is clamped.
        if (magnitude > (limit - digit) / 10) {
            magnitude = limit;
            break;
        }
        magnitude = magnitude * 10 + digit;
    }
    // Negating while unsigned lets the lowest 64-bit value through without signed overflow.
    return negative ? int64_t(0 - magnitude) : int64_t(magnitude);
}

// A number as an unsigned 64-bit integer (a real is truncated; one out of range saturates).
uint64_t unsignedNumber(const core::Value& value)
{
    // A negative integer wraps: -1 becomes the largest unsigned value, and thresholdFromValue()
    // casts it back to -1.
    if (auto i = value.ifInteger())
        return uint64_t(*i);
    if (auto d = value.ifReal()) {
        // Converting a real outside the target's range is undefined, so the bounds sit just inside
        // the 64-bit limits. NaN fails the comparison with 0 and gives 0.
        if (!std::isfinite(*d) || *d <= -9.2e18 || *d >= 1.8e19)
            return *d > 0 ? std::numeric_limits<uint64_t>::max() : 0;
        // A negative real goes through the signed type first, since converting it straight to
        // unsigned is undefined. So -1.5 becomes -1 and then wraps.
        return *d < 0 ? uint64_t(int64_t(*d)) : uint64_t(*d);
    }
    if (auto b = value.ifBoolean())
        return *b ? 1 : 0;
    return 0;
}

int64_t preferenceThreshold(const char* key, int64_t defaultValue)
{
    auto prefs = core::Preferences::forDomain(CWFreeSpace::kDomain);
    if (!prefs)
        return defaultValue;
    prefs->synchronize();
    return CWFreeSpace::thresholdFromValue(prefs->find(key), defaultValue);
}

uint64_t diskUsageEntry(const std::optional<core::Value>& usage, const char* key)
{
    // A missing answer, or one that is not a dictionary, counts as no free bytes.
    if (!usage || !usage->ifDictionary())
        return 0;
    auto entry = usage->ifDictionary()->get(key);
    return entry ? unsignedNumber(*entry) : 0;
}

}

int64_t CWFreeSpace::thresholdFromValue(const std::optional<core::Value>& value, int64_t defaultValue)
{
    if (!value)
        return defaultValue;
    // Text without leading digits gives 0 and not the default: "abc" sets a threshold of 0.
    if (auto text = value->ifString())
        return leadingInteger(*text);
    if (value->isNumber())
        return int64_t(unsignedNumber(*value));
    return defaultValue;
}

int64_t CWFreeSpace::getFreeSystemSpaceThreshold()
{
    return preferenceThreshold(kSystemKey, kDefaultSystemThreshold);
}

int64_t CWFreeSpace::getFreeUserSpaceThreshold()
{
    return preferenceThreshold(kUserKey, kDefaultUserThreshold);
}

bool CWFreeSpace::checkIfFreeSpaceAvailable()
{
    auto usage = hw::QDCopyAnswer("DiskUsage");
    const uint64_t systemFree = diskUsageEntry(usage, hw::kMQQDiskUsageTotalSystemAvailable);
    const uint64_t userFree = diskUsageEntry(usage, hw::kMQQDiskUsageAmountDataAvailable);
    // At the default system threshold of 0 this test cannot fail, and the user volume decides.
    if (systemFree < uint64_t(getFreeSystemSpaceThreshold()))
        return false;
    return userFree >= uint64_t(getFreeUserSpaceThreshold());
}

std::string CWFreeSpace::fileSizeText(double bytes)
{
    if (!std::isfinite(bytes) || bytes < 0)
        bytes = 0;
    if (bytes < 1000)
        return core::format("%.0f bytes", bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = bytes / 1000;
    size_t unit = 0;
    // Units step by 1000, not 1024: 2097152 becomes 2097.152 KB, then 2.097 MB, shown as "2.1 MB".
    // The second condition stops at the last unit, so the index stays in the table.
    while (value >= 1000 && unit + 1 < std::size(units)) {
        value /= 1000;
        ++unit;
    }
    if (value < 100)
        return core::format("%.1f %s", value, units[unit]);
    return core::format("%.0f %s", value, units[unit]);
}
