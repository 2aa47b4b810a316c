/*
 * Simulates a heart-rate sensor by computing input summaries from a sample index and the device's
 * configuration. The start, stop, get and set calls take m_mutex and ask allowed() first, so a
 * refused one returns false before it touches the stream or the configuration. Setters write into
 * the same m_configuration that summary() reads, so a new schedule index or digipot source shows
 * up in summaries built afterwards. deliverSample() builds one summary and hands it to the
 * delegate.
 */
#include <Sensors/TEOndriLumarDevice.h>

#include <Sensors/TEBytes.h>
#include <Sensors/TELumarInputSummaryLayout.h>

TEOndriLumarDevice::TEOndriLumarDevice(Configuration configuration, std::shared_ptr<core::RunLoop> runLoop)
    : TEDevice(std::move(configuration), std::move(runLoop))
{
}

bool TEOndriLumarDevice::startInputDataStream()
{
    std::lock_guard lock(m_mutex);
    if (!allowed("startInputDataStream"))
        return false;
    startStream();
    return true;
}

bool TEOndriLumarDevice::stopInputDataStream()
{
    std::lock_guard lock(m_mutex);
    if (!allowed("stopInputDataStream"))
        return false;
    stopStream();
    return true;
}

bool TEOndriLumarDevice::getScheduleIndex(uint8_t* index) const
{
    std::lock_guard lock(m_mutex);
    // The null test comes first, so a null pointer answers false without asking allowed(), and
    // *index is written only on success.
    if (!index || !allowed("getScheduleIndex"))
        return false;
    *index = m_configuration.scheduleIndex;
    return true;
}

bool TEOndriLumarDevice::setScheduleIndex(uint8_t index)
{
    std::lock_guard lock(m_mutex);
    if (!allowed("setScheduleIndex"))
        return false;
    m_configuration.scheduleIndex = index;
    return true;
}

bool TEOndriLumarDevice::getDigipotSource(uint8_t* source) const
{
    std::lock_guard lock(m_mutex);
    if (!source || !allowed("getDigipotSource"))
        return false;
    *source = m_configuration.digipotSource;
    return true;
}

bool TEOndriLumarDevice::setDigipotSource(uint8_t source)
{
    std::lock_guard lock(m_mutex);
    if (!allowed("setDigipotSource"))
        return false;
    m_configuration.digipotSource = source;
    return true;
}

std::vector<uint8_t> TEOndriLumarDevice::summary(uint64_t index) const
{
    std::lock_guard lock(m_mutex);
    std::vector<uint8_t> bytes(te::kSummarySize, 0);
    const double rate = m_configuration.rate;
    // Nanoseconds since sample 0: at a rate of 25, index 3 gives 3 * 40000000 = 120000000. The
    // rate is a divisor here and below, so it must not be zero.
    te::store<uint64_t>(bytes, te::kSummaryTimestamp, static_cast<uint64_t>(index * (1e9 / rate)));
    te::store<uint16_t>(bytes, te::kSummarySamplingRate, static_cast<uint16_t>(rate));
    // Keeps the low 16 bits, so the frame number wraps: index 65536 is sent as 0 again while the
    // timestamp keeps growing.
    te::store<uint16_t>(bytes, te::kSummaryFrameNumber, static_cast<uint16_t>(index));
    bytes[te::kSummaryCalibrationCookie] = 0x5A;
    bytes[te::kSummaryScheduleIndex] = m_configuration.scheduleIndex;
    bytes[te::kSummaryDigipotSource] = m_configuration.digipotSource;
    for (size_t i = 0; i < 6; ++i)
        te::store<uint16_t>(bytes, te::kSummaryTuning + 2 * i, static_cast<uint16_t>(100 + i));
    // Green and infrared channels of the first two slots are valid; the values follow a pulse-like ramp.
    for (size_t slot = 0; slot < 2; ++slot)
        for (size_t channel = 0; channel < 2; ++channel) {
            bytes[te::kSummaryValid + 2 * slot + channel] = 1;
            // Offsets step by 16 bytes per slot, 8 per channel and 4 per value, so slot 1, channel
            // 1, k = 1 lands at 16 + 8 + 4 = 28. The ramp repeats every 20 samples: index 19 gives
            // 22850 for k = 0 and 20000 for k = 1.
            for (size_t k = 0; k < 2; ++k)
                te::store<int32_t>(bytes, te::kSummaryValues + 16 * slot + 8 * channel + 4 * k,
                                   static_cast<int32_t>(20000 + 150 * ((index + k) % 20)));
        }
    te::store<double>(bytes, te::kSummaryAccelTimestamp, static_cast<double>(index) / rate);
    return bytes;
}

void TEOndriLumarDevice::deliverSample(TEInputDelegate& delegate, uint64_t index)
{
    // summary() takes m_mutex itself and releases it on return, so its lock is not held while the
    // delegate runs.
    auto bytes = summary(index);
    delegate.tamberElementsLumarInput(bytes, *this);
}
