/*
 * Builds samples from the sensor's records, either by decoding a summary field by field at fixed
 * offsets or by keeping a packet as bytes. Both paths check the length first, return null after
 * logging if it is short, and otherwise store a copy of the record.
 */
#include <Testery/Common/OSDLumarData.h>

#include <Core/Format.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <cstring>

namespace {

// Does no bounds check, so the caller must have checked the length. Copying works at any offset,
// aligned or not.
template <typename T>
T readLE(std::span<const uint8_t> bytes, size_t offset)
{
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));   // the watch and the build host are little-endian
    return value;
}

core::Log lumarLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

}

std::shared_ptr<OSDLumarData> OSDLumarData::initWithInputSummary(std::span<const uint8_t> s)
{
    // This one check covers all reads below; the furthest, at 384, ends at byte 391.
    if (s.size() < kInputSummarySize) {
        lumarLog().error("[ERROR] Lumar input summary of %lu bytes is shorter than its %lu-byte layout",
                         static_cast<unsigned long>(s.size()), static_cast<unsigned long>(kInputSummarySize));
        return nullptr;
    }
    auto data = std::make_shared<OSDLumarData>();
    data->m_timestamp = readLE<uint64_t>(s, 0);
    data->m_samplingRate = readLE<uint16_t>(s, 8);
    data->m_frameNumber = readLE<uint16_t>(s, 10);
    data->m_calibrationCookie = s[12];
    data->m_scheduleIndex = s[13];
    data->m_digipotSource = s[14];
    data->m_formatOptions = s[15];

    core::MutableArray tuning;
    for (size_t i = 0; i < 6; ++i)
        tuning.append(static_cast<int64_t>(readLE<uint16_t>(s, 16 + 2 * i)));
    data->m_tuning = tuning.build();

    // One byte per entry, from 35 to 50; any nonzero value counts as true.
    core::MutableArray valid;
    for (size_t i = 0; i < 8; ++i) {
        core::MutableArray pair;
        for (size_t j = 0; j < 2; ++j)
            pair.append(s[35 + 2 * i + j] != 0);
        valid.append(pair.build());
    }
    data->m_valid = valid.build();

    // Eight groups of two channels of two signed numbers. Entry [1][0][1] is at 52 + 16 + 0 + 4 =
    // 72.
    core::MutableArray values;
    for (size_t i = 0; i < 8; ++i) {
        core::MutableArray channels;
        for (size_t j = 0; j < 2; ++j) {
            core::MutableArray pair;
            for (size_t k = 0; k < 2; ++k)
                pair.append(static_cast<int64_t>(readLE<int32_t>(s, 52 + 16 * i + 8 * j + 4 * k)));
            channels.append(pair.build());
        }
        values.append(channels.build());
    }
    data->m_values = values.build();

    // Starts at 180, right behind the values, with three channels per group, so a group takes 24
    // bytes: entry [1][2][0] is at 180 + 24 + 16 = 220.
    core::MutableArray raw;
    for (size_t i = 0; i < 8; ++i) {
        core::MutableArray channels;
        for (size_t j = 0; j < 3; ++j) {
            core::MutableArray pair;
            for (size_t k = 0; k < 2; ++k)
                pair.append(static_cast<int64_t>(readLE<int32_t>(s, 180 + 24 * i + 8 * j + 4 * k)));
            channels.append(pair.build());
        }
        raw.append(channels.build());
    }
    data->m_rawvalues = raw.build();

    data->m_accelTimestamp = readLE<double>(s, 384);
    // Bytes beyond the layout are left out of the copy.
    data->m_summary = core::Data(s.data(), kInputSummarySize);
    return data;
}

// Sets only the summary; the decoded fields keep their defaults, so such a sample describes itself
// as frame 0.
std::shared_ptr<OSDLumarData> OSDLumarData::initWithPacket(std::span<const uint8_t> packet, size_t length)
{
    if (packet.size() < length) {
        lumarLog().error("[ERROR] Lumar packet of %lu bytes is shorter than its %lu-byte layout",
                         static_cast<unsigned long>(packet.size()), static_cast<unsigned long>(length));
        return nullptr;
    }
    auto data = std::make_shared<OSDLumarData>();
    data->m_summary = core::Data(packet.data(), length);
    return data;
}

std::string OSDLumarData::description() const
{
    return core::format("<OSDLumarData frame %u, %lu bytes>", static_cast<unsigned>(m_frameNumber),
                        static_cast<unsigned long>(m_summary.size()));
}
