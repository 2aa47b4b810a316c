/*
 * Simulates a heart-rate sensor that streams raw packets only while two independent settings
 * agree. Each setter takes m_mutex, checks for refusal, stores its value and then calls
 * updateStream(), which decides from both values whether the stream runs. Packets are computed
 * from the sample index alone, so the same index gives the same bytes.
 */
#include <Sensors/TESulfeLumarDevice.h>

#include <Sensors/TEBytes.h>
#include <Sensors/TELumarInputSummaryLayout.h>

TESulfeLumarDevice::TESulfeLumarDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop)
    : TEDevice(std::move(configuration), std::move(runLoop))
{
}

bool TESulfeLumarDevice::refused(const char* operation, core::ErrorPtr* error) const
{
    if (allowed(operation))
        return false;
    // Fills the error only when the caller gave a place for it and that place is still empty, so
    // an earlier error is kept.
    if (error && !*error)
        *error = core::Error::create(kErrorDomain, 1, std::string(operation) + " was refused by the device");
    return true;
}

// Call with m_mutex held, after storing the new value. The setters may come in either order: mode
// 3 alone stops the stream, raw data on then starts it, and a later change to mode 0 stops it
// again.
void TESulfeLumarDevice::updateStream()
{
    if (m_mode == kStreamingMode && m_raw)
        startStream();
    else
        stopStream();
}

bool TESulfeLumarDevice::setOperatingMode(int mode, core::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (refused("setOperatingMode", error))
        return false;
    m_mode = mode;
    updateStream();
    return true;
}

bool TESulfeLumarDevice::setRawData(bool raw, core::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (refused("setRawData", error))
        return false;
    m_raw = raw;
    updateStream();
    return true;
}

bool TESulfeLumarDevice::getHwStats(core::ErrorPtr* error) const
{
    std::lock_guard lock(m_mutex);
    return !refused("getHwStats", error);
}

int TESulfeLumarDevice::operatingMode() const
{
    std::lock_guard lock(m_mutex);
    return m_mode;
}

std::vector<uint8_t> TESulfeLumarDevice::rawPacket(uint64_t index) const
{
    std::vector<uint8_t> bytes(te::kSulfeRawPacketSize, 0);
    te::store<uint16_t>(bytes, 0, 0x0101);                       // packet kind
    // Packets are 40 ms apart, so index 3 is stamped 120000000.
    te::store<uint64_t>(bytes, 2, index * 40000000ull);           // timestamp, nanoseconds
    bytes[10] = static_cast<uint8_t>(te::kSulfeRawFrames);
    for (size_t f = 0; f < te::kSulfeRawFrames; ++f) {
        // A 32-bit sample, then the 10-bit frame counter; the flag bits stay clear.
        uint64_t word = (20000u + 37u * ((index + f) % 50)) | (static_cast<uint64_t>(f & 0x3FF) << 32);
        // The sample fills the low half of the word and the counter sits above it. For index 0 and
        // f = 5 the sample is 20000 + 37 * 5 = 20185 and the counter 5. The sample peaks at 21813,
        // so it cannot spill into the counter bits.
        te::store<uint64_t>(bytes, te::kSulfeRawHeaderSize + 8 * f, word);
    }
    return bytes;
}

void TESulfeLumarDevice::deliverSample(TEInputDelegate& delegate, uint64_t index)
{
    auto bytes = rawPacket(index);
    delegate.tamberElementsSulfeRawPacket(bytes);
}
