// Diagnostics/Shared/Components/DARegistryUtilities.h
#pragma once
#include <Hardware/RegistryEntry.h>
#include <Hardware/RegistryValue.h>
#include <cstddef>
#include <cstdint>
#include <memory>

// Searches of the device registry by a property value, shared by the component probes. Registry bytes come
// from the hardware and are not trusted: every size is checked and no comparison reads past either side.

// Whether some entry of the service plane has exactly this "name" property ("accel" never matches
// "accelerometer"). NO for a missing name or a failed search.
bool isRegistryNamePresent(const char* name);

// Walks every entry of a plane and collects those whose property equals `matchValue` (any value when it is
// null). `propertyPath` is "<plane>:<key>", or a bare key of the device-tree plane. The first `capacity`
// matches go to `entries`, their number to `*count`. Returns 0, or a nonzero status: 1 for bad arguments or a
// value that could not be copied when nothing matched, the registry's status when the walk cannot start.
// A walk that the registry invalidates starts again from the first entry, its count and matches afresh.
int32_t findRegistryEntriesWithProperty(const char* propertyPath, const char* matchValue,
                                        std::shared_ptr<hw::RegistryEntry>* entries, int capacity, int* count);

// 1 for a boolean, the byte width of a number, the character count of a string, the byte count of data,
// 0 for any other kind.
size_t sizeOfRegistryValue(const hw::RegistryValue& value);

// Copies the value's raw bytes into `buffer` and replaces `*capacity` with their number: 0 on success;
// 1 for a container or a value without raw bytes, and 1 (logged) for a missing or too small buffer.
int32_t copyRegistryValueBytes(const hw::RegistryValue& value, uint8_t* buffer, size_t* capacity);
