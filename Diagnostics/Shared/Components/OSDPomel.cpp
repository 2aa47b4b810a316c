/*
 * Opens the multitouch device, reads its critical-error register and turns the set bits into
 * messages. The object is made by create, which hands it a device already started; the destructor
 * releases that device. A reading passes from the raw report through a length check and byte
 * assembly to the message table. An empty list means the register was read and no listed bit was
 * set, while no list means the reading failed.
 */
#include <Diagnostics/Shared/Components/OSDPomel.h>

#include <Diagnostics/Shared/Components/DAComponentLog.h>

namespace {

struct CriticalError {
    uint32_t bit;
    const char* message;
};

// One bit per row, in ascending order, which fixes the order of the messages. A register of
// 0x00020001 gives "EEPROM header invalid." and then "Tarn critical error."; a bit without a row,
// such as 0x20, gives no message.
constexpr CriticalError kCriticalErrors[] = {
    {0x00000001, "EEPROM header invalid."},
    {0x00000002, "EEPROM calibration invalid."},
    {0x00000004, "EEPROM baseline invalid."},
    {0x00000008, "EEPROM version unsupported."},
    {0x00000010, "EEPROM calibration checksum error."},
    {0x00000800, "NIMBAL revert defaults."},
    {0x00004000, "Host refclk not detected."},
    {0x00020000, "Tarn critical error."},
    {0x00080000, "Prox critical error."},
    {0x00100000, "Tarn offset calibration checksum error."},
    {0x00200000, "Tarn offset calibration missing."},
    {0x00400000, "Tarn force calibration checksum error."},
    {0x00800000, "Tarn force calibration missing."},
    {0x80000000, "Unknown Error"},
};

}

std::shared_ptr<OSDPomel> OSDPomel::create()
{
    auto device = _createMTDevice(kStartOption);
    if (!device)
        return nullptr;
    return std::make_shared<OSDPomel>(std::move(device));
}

OSDPomel::~OSDPomel()
{
    if (m_device)
        m_device->release();
}

std::shared_ptr<hw::MTDevice> OSDPomel::_createMTDevice(uint32_t startOption)
{
    auto log = DAComponentLog();
    auto device = hw::MTDevice::createDefault();
    if (!device) {
        log.error("Could not create default MTDevice.");
        return nullptr;
    }
    if (int32_t code = device->start(startOption); code != 0) {
        log.error("Unable to start MTDevice with code: %d", code);
        // No OSDPomel owns the device yet, so its destructor cannot release it; this path must.
        device->release();
        return nullptr;
    }
    return device;
}

bool OSDPomel::_getMTReport(uint8_t reportID, uint8_t* buffer, size_t* length)
{
    if (!length || !m_device)
        return false;
    // The size is copied first because the same variable then receives the number of bytes read.
    const size_t size = *length;
    if (int32_t code = m_device->getReport(reportID, buffer, size, length); code != 0) {
        DAComponentLog().error("Failed to get MT report with code: %d (0x%x)", code, code);
        return false;
    }
    return true;
}

std::vector<std::string> OSDPomel::messagesForRegister(uint32_t value)
{
    std::vector<std::string> messages;
    for (const auto& error : kCriticalErrors)
        if (value & error.bit)
            messages.emplace_back(error.message);
    return messages;
}

std::optional<std::vector<std::string>> OSDPomel::criticalErrorSet(uint64_t* value)
{
    auto log = DAComponentLog();
    uint8_t bytes[4] = {};
    size_t length = sizeof bytes;
    if (!_getMTReport(kCriticalErrorReport, bytes, &length)) {
        log.error("getMTReport failed");
        return std::nullopt;
    }
    // A short report is refused, since the bytes not filled would still be zero and pass for clear
    // error bits.
    if (length != sizeof bytes) {
        log.error("Unexpected number of bytes returned from MTReport");
        return std::nullopt;
    }
    // Lowest byte first: 01 00 02 00 becomes 0x00020001. The casts keep a last byte of 0x80 or
    // more out of the sign bit.
    const uint32_t v = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                       static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    // Written only after a good reading; on failure the caller's variable keeps its old value.
    if (value)
        *value = v;
    log.log("Processing \"0x%x\" for pomel critical errors.", v);
    auto messages = messagesForRegister(v);
    for (const auto& message : messages)
        log.error("Found Pomel critical error: %@", message);
    return messages;
}

// Despite the name, the result covers every listed bit, not only the Tarn ones.
std::optional<std::vector<std::string>> OSDPomel::tarnErrorDetected()
{
    return criticalErrorSet(nullptr);
}
