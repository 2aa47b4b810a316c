/*
 * Searches a registry plane for entries by property value and copies such values out as raw bytes.
 * isRegistryNamePresent() is a fixed query on findRegistryEntriesWithProperty(), which walks the
 * entries, sizes a buffer with sizeOfRegistryValue(), fills it with copyRegistryValueBytes() and
 * compares it with the wanted text, if there is one. Status 0 means that the walk ended, not that
 * something matched, so a caller has to read the count as well.
 */
#include <Diagnostics/Shared/Components/DARegistryUtilities.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>
#include <Hardware/DeviceRegistry.h>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr size_t kMaxPlaneLength = 63;
constexpr size_t kMaxKeyLength = 127;

// An exact name: the value's bytes are the text, or the text and one terminating zero (as device-tree names
// are stored). Lengths must agree, so neither side is read past its end.
bool bytesMatch(const std::vector<uint8_t>& bytes, std::string_view wanted)
{
    const size_t n = wanted.size();
    // For "gyro" n is 4: five bytes ending in zero or exactly four bytes get compared, while
    // "gyro" with two zeros is six bytes and fails.
    if (bytes.size() == n + 1 && bytes[n] == 0)
        return std::memcmp(bytes.data(), wanted.data(), n) == 0;
    if (bytes.size() == n)
        return n == 0 || std::memcmp(bytes.data(), wanted.data(), n) == 0;
    return false;
}

// Leaves *count as it was, so a caller must look at the status first.
int32_t refuse()
{
    DAComponentLog().error("Could not find devices with property.");
    return 1;
}

}

size_t sizeOfRegistryValue(const hw::RegistryValue& value)
{
    return value.size();
}

int32_t copyRegistryValueBytes(const hw::RegistryValue& value, uint8_t* buffer, size_t* capacity)
{
    using Kind = hw::RegistryValue::Kind;
    if (value.kind() == Kind::Dictionary || value.kind() == Kind::Array)
        return 1;
    auto bytes = value.rawBytes();
    if (!bytes)
        return 1;
    if (!buffer || !capacity || *capacity == 0 || *capacity < bytes->size()) {
        DAComponentLog().error("Could not convert registry value to value");
        return 1;
    }
    if (!bytes->empty())
        std::memcpy(buffer, bytes->data(), bytes->size());
    *capacity = bytes->size();
    return 0;
}

int32_t findRegistryEntriesWithProperty(const char* propertyPath, const char* matchValue,
                                        std::shared_ptr<hw::RegistryEntry>* entries, int capacity, int* count)
{
    if (capacity <= 0 || !propertyPath || !entries || !count)
        return refuse();

    std::string_view path(propertyPath);
    std::string plane = hw::DeviceRegistry::kDeviceTreePlane;
    std::string key(path);
    // Only the first colon splits: "RegService:name" gives plane "RegService" and key "name", and
    // a further colon would stay in the key.
    if (auto colon = path.find(':'); colon != std::string_view::npos) {
        plane = std::string(path.substr(0, colon));
        key = std::string(path.substr(colon + 1));
    }
    if (plane.size() > kMaxPlaneLength || key.size() > kMaxKeyLength)
        return refuse();

    std::shared_ptr<hw::RegistryIterator> iterator;
    if (int32_t rc = hw::DeviceRegistry::shared()->createIterator(plane, true, &iterator); rc != 0) {
        *count = 0;
        return rc;
    }

    std::optional<std::string_view> wanted;
    if (matchValue)
        wanted = std::string_view(matchValue);

    int matches = 0;
    bool lastCopyFailed = false;
    for (;;) {
        auto entry = iterator->next();
        if (!entry) {
            if (iterator->isValid())
                break;
            // The registry changed under the walk: what was found may be gone, so start over.
            for (int i = 0; i < std::min(matches, capacity); ++i)
                entries[i].reset();
            matches = 0;
            lastCopyFailed = false;
            iterator->reset();
            continue;
        }
        auto value = entry->property(key);
        if (!value)
            continue;
        const size_t size = sizeOfRegistryValue(*value);
        if (size == 0)
            continue;   // an empty value matches nothing; the entries after it are still searched
        std::vector<uint8_t> buffer(size);
        size_t copied = size;
        if (copyRegistryValueBytes(*value, buffer.data(), &copied) != 0) {
            lastCopyFailed = true;
            continue;
        }
        // A readable value clears an earlier failure even if it does not match, so the flag tells
        // only how the last copy went.
        lastCopyFailed = false;
        // The size counts a string's characters while the copy reports bytes, so the buffer is cut
        // to what was written before it is compared.
        buffer.resize(copied);
        if (wanted && !bytesMatch(buffer, *wanted))
            continue;
        // The number of matches keeps rising after the slots are full: with capacity 2 and five
        // hits, two entries are stored and *count becomes 5, so it is no bound for reading the
        // array.
        if (matches < capacity)
            entries[matches] = entry;
        ++matches;
    }
    *count = matches;
    // A copy that failed late does not hide what was found before it.
    return lastCopyFailed && matches == 0 ? 1 : 0;
}

bool isRegistryNamePresent(const char* name)
{
    if (!name)
        return false;
    // The entries are not used; the slots only satisfy the capacity check, and the count decides.
    std::shared_ptr<hw::RegistryEntry> found[10];
    int count = 0;
    if (findRegistryEntriesWithProperty("RegService:name", name, found, 10, &count) != 0)
        return false;
    if (count >= 1)
        DAComponentLog().debug("%s found.", name);
    else
        DAComponentLog().debug("%s not found.", name);
    return count >= 1;
}
