// Diagnostics/Shared/Components/OSDPomel.h
#pragma once
#include <Hardware/MTDevice.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Access to the touch controller: opens and starts the watch's multitouch device and reads its
// critical-error register (report 127: a 32-bit little-endian bit set) as messages.
class OSDPomel {
public:
    static constexpr uint32_t kStartOption = 0x10000001;
    static constexpr uint8_t kCriticalErrorReport = 127;

    // The access object with its device started; empty when there is no device or it does not start.
    static std::shared_ptr<OSDPomel> create();
    ~OSDPomel();

    // The messages of every critical-error bit set, or none when the register cannot be read.
    std::optional<std::vector<std::string>> tarnErrorDetected();
    // The same, storing the register's value in `*value` (when given).
    std::optional<std::vector<std::string>> criticalErrorSet(uint64_t* value);
    // The critical-error messages of a register value, in bit order (a set: the order means nothing).
    static std::vector<std::string> messagesForRegister(uint32_t value);

    static std::shared_ptr<hw::MTDevice> _createMTDevice(uint32_t startOption);
    // Reads a report into the buffer; `*length` is the buffer's size and becomes the number of bytes read.
    bool _getMTReport(uint8_t reportID, uint8_t* buffer, size_t* length);

    explicit OSDPomel(std::shared_ptr<hw::MTDevice> device) : m_device(std::move(device)) {}

private:
    std::shared_ptr<hw::MTDevice> m_device;
};
