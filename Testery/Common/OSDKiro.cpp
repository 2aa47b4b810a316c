/*
 * Puts one interface over two kinds of sensor device, told apart by dynamic casts. Packets arrive
 * through the delegate methods, become records and go to the queues of their stream; start and
 * stop change the sensor and the stream's table together under one mutex. The mode methods
 * translate between the common numbering and the device's, for Quell with the algorithm rate as a
 * second part, and do not take that mutex. Packets depend on init, which registers the object as
 * delegate; the constructor alone does not.
 */
#include <Testery/Common/OSDKiro.h>

#include <Sensors/TKManager.h>
#include <Sensors/TKOndriDevice.h>
#include <Sensors/TKQuellDevice.h>
#include <Vexbase/DiagnosticLogHandle.h>

namespace {

const core::Log& testLog()
{
    static const core::Log log = DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
    return log;
}

// Quell: the device mode and algorithm rate of modes 1 to 11.
constexpr uint8_t kQuellRates[12] = {0, 0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5};

}

std::shared_ptr<OSDKiro> OSDKiro::init()
{
    auto device = TKManager::defaultDevice();
    if (!device)
        return nullptr;
    // The delegate is handed over as a shared pointer, so the object has to exist first. A device
    // of neither kind still gives an object, but its streams refuse to start.
    auto kiro = std::make_shared<OSDKiro>(device);
    if (auto ondri = std::dynamic_pointer_cast<TKOndriDevice>(device))
        ondri->setDeviceDelegate(std::static_pointer_cast<TKOndriDeviceDelegate>(kiro));
    else if (auto quell = std::dynamic_pointer_cast<TKQuellDevice>(device))
        quell->setDeviceDelegate(std::static_pointer_cast<TKQuellDeviceDelegate>(kiro));
    return kiro;
}

OSDKiro::OSDKiro(std::shared_ptr<TKDevice> device) : m_kiroDevice(std::move(device)) {}

bool OSDKiro::switchStream(StreamKind kind, bool on)
{
    auto ondri = std::dynamic_pointer_cast<TKOndriDevice>(m_kiroDevice);
    auto quell = std::dynamic_pointer_cast<TKQuellDevice>(m_kiroDevice);
    if (!ondri && !quell)
        return false;
    // Where one kind has nothing to switch, the or-operator answers true without a call: images on
    // Ondri, algorithm packets on Quell. Debug is switched on both.
    switch (kind) {
    case StreamKind::Image:
        return ondri || quell->enableImageDataMode(on, nullptr);
    case StreamKind::Algs:
        return quell || ondri->enableAlgsReportAlways(on, nullptr);
    case StreamKind::Debug:
        return m_kiroDevice->enableAlgsDebugMode(on, nullptr);
    }
    return false;
}

template <typename Record>
bool OSDKiro::start(Stream<Record>& stream, StreamKind kind, std::shared_ptr<core::OperationQueue> queue,
                    Handler<Record> handler, const char* failure)
{
    std::lock_guard lock(m_mutex);
    // The order matters: with no queue or handler the sensor is not touched, so it is not switched
    // on for a handler that cannot be added. A refused start leaves the handlers added earlier in
    // place.
    if (!queue || !handler || !switchStream(kind, true)) {
        testLog().error("%s", failure);
        return false;
    }
    stream.table.emplace_back(std::move(handler), std::move(queue));
    stream.registered = true;
    return true;
}

template <typename Record>
void OSDKiro::stop(Stream<Record>& stream, StreamKind kind, const char* failure)
{
    std::lock_guard lock(m_mutex);
    if (!switchStream(kind, false))
        testLog().error("%s", failure);
    stream.table.clear();
    stream.registered = false;
}

template <typename Record>
void OSDKiro::handOut(Stream<Record>& stream, const std::shared_ptr<Record>& record)
{
    if (!record)
        return;   // a packet too short for its layout
    // Handlers are queued here, not called: the mutex is not recursive, and a handler run in place
    // that called stop would lock it a second time. Each operation owns its handler and record, so
    // it outlives a cleared table.
    std::lock_guard lock(m_mutex);
    for (const auto& entry : stream.table) {
        auto handler = entry.first;   // a named copy: a structured binding cannot be captured by every compiler
        entry.second->addOperation([handler, record] { handler(record, nullptr); });
    }
}

// Stream and kind must belong together, here and in the other start and stop methods; otherwise
// one sensor stream would be switched while the handler waits in another's table.
bool OSDKiro::startKiroImageUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, ImageHandler handler)
{
    return start(m_image, StreamKind::Image, std::move(queue), std::move(handler),
                 "Error while starting Kiro image updates to queue.");
}

bool OSDKiro::startKiroAlgsUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, AlgsHandler handler)
{
    return start(m_algs, StreamKind::Algs, std::move(queue), std::move(handler),
                 "Error while starting Kiro algorithm updates to queue.");
}

bool OSDKiro::startKiroDebugUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, DebugHandler handler)
{
    return start(m_debug, StreamKind::Debug, std::move(queue), std::move(handler),
                 "Error while starting Kiro debug updates to queue.");
}

void OSDKiro::stopKiroImageUpdates()
{
    stop(m_image, StreamKind::Image, "Error while stopping Kiro image updates.");
}

void OSDKiro::stopKiroAlgsUpdates()
{
    stop(m_algs, StreamKind::Algs, "Error while stopping Kiro algorithm updates.");
}

void OSDKiro::stopKiroDebugUpdates()
{
    stop(m_debug, StreamKind::Debug, "Error while stopping Kiro debug updates.");
}

bool OSDKiro::imageCallbackRegistered() const
{
    std::lock_guard lock(m_mutex);
    return m_image.registered;
}

bool OSDKiro::algsCallbackRegistered() const
{
    std::lock_guard lock(m_mutex);
    return m_algs.registered;
}

bool OSDKiro::debugCallbackRegistered() const
{
    std::lock_guard lock(m_mutex);
    return m_debug.registered;
}

bool OSDKiro::_convertTKDeviceOperatingMode(uint8_t deviceMode, uint32_t* mode)
{
    // Device modes 2 and 3 are the modes 12 and 13; 4 to 7 are 3 to 6; the others keep their number.
    static constexpr uint32_t kModes[12] = {0, 1, 12, 13, 3, 4, 5, 6, 8, 9, 10, 11};
    // Range and pointer are checked before the write, so a failed conversion leaves the caller's
    // value as it was.
    if (deviceMode >= 12 || !mode)
        return false;
    *mode = kModes[deviceMode];
    return true;
}

// Mode 4 gives device mode 5, which reads back as 4. Minus one marks a mode without an Ondri
// counterpart, hence the signed table.
bool OSDKiro::_convertOSDKiroMode(uint32_t mode, uint8_t* deviceMode)
{
    static constexpr int kDeviceModes[14] = {0, 1, -1, 4, 5, 6, 7, -1, 8, 9, 10, 11, -1, -1};
    if (mode >= 14 || kDeviceModes[mode] < 0 || !deviceMode)
        return false;
    *deviceMode = static_cast<uint8_t>(kDeviceModes[mode]);
    return true;
}

bool OSDKiro::_convertQuellDeviceAlgsRateToOSDKiroMode(uint32_t* mode)
{
    auto quell = std::dynamic_pointer_cast<TKQuellDevice>(m_kiroDevice);
    if (!quell) {
        testLog().error("This method is only intended for TKQuellDevice.");
        return false;
    }
    uint8_t rate = 0;
    if (!quell->getAlgsRate(&rate, nullptr)) {
        testLog().error("Unable to get algorithm rate.");
        return false;
    }
    // Undoes the rate table for modes 1 to 6: mode 4 sets rate 3, which comes back as 4. Modes 7
    // to 11 use rates 1 to 5 again and so come back as 2 to 6.
    if (rate > 5 || !mode)
        return false;
    *mode = rate + 1u;
    return true;
}

std::optional<uint32_t> OSDKiro::readOperatingMode()
{
    uint8_t deviceMode = 0;
    uint32_t mode = 0;
    bool known = std::dynamic_pointer_cast<TKOndriDevice>(m_kiroDevice) ||
                 std::dynamic_pointer_cast<TKQuellDevice>(m_kiroDevice);
    // The kind is tested first: without a device both casts give null, and the pointer is then not
    // followed.
    if (!known || !m_kiroDevice->getDeviceOperatingMode(&deviceMode, nullptr) ||
        !_convertTKDeviceOperatingMode(deviceMode, &mode)) {
        testLog().error("Could not get Kiro operating mode");
        return std::nullopt;
    }
    return mode;
}

uint32_t OSDKiro::operatingMode()
{
    return readOperatingMode().value_or(0);
}

bool OSDKiro::setOperatingMode(uint32_t mode)
{
    testLog().log("Setting Kiro operating mode: %lu", static_cast<unsigned long>(mode));
    bool done = false;
    if (auto ondri = std::dynamic_pointer_cast<TKOndriDevice>(m_kiroDevice)) {
        uint8_t deviceMode = 0;
        done = _convertOSDKiroMode(mode, &deviceMode) && ondri->setDeviceOperatingMode(deviceMode, nullptr);
    } else if (auto quell = std::dynamic_pointer_cast<TKQuellDevice>(m_kiroDevice)) {
        // Modes 12 and 13 become device modes 2 and 3, the reverse of the reading table, and leave
        // the rate alone.
        if (mode == 0 || mode == 12 || mode == 13) {
            done = quell->setDeviceOperatingMode(mode == 0 ? 0 : static_cast<uint8_t>(mode - 10), nullptr);
        } else if (mode <= 11) {
            // The rate is set whatever the mode answered; both must succeed.
            bool modeSet = quell->setDeviceOperatingMode(1, nullptr);
            // The index is at most 11 here; mode 8, for example, is device mode 1 with rate 2.
            bool rateSet = quell->setAlgsRate(kQuellRates[mode], nullptr);
            done = modeSet && rateSet;
        }
    } else {
        testLog().error("Unknown kiro device: %@", m_kiroDevice ? m_kiroDevice->description() : std::string("(none)"));
    }
    if (!done)
        testLog().error("Could not set Kiro operating mode: %lu", static_cast<unsigned long>(mode));
    return done;
}

// The record is built before the lock is taken, and the queued operations hold it rather than the
// packet's spans.
void OSDKiro::ondriKiroImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
{
    handOut(m_image, OSDKiroImageData::initWithOndriImagePkt(packet, header));
}

void OSDKiro::ondriKiroAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
{
    handOut(m_algs, OSDKiroAlgsData::initWithOndriAlgPkt(packet, header));
}

void OSDKiro::ondriKiroDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
{
    handOut(m_debug, OSDKiroDebugData::initWithOndriDebugPkt(packet, header));
}

// Quell packets come without a header but end up in the same streams, so a handler does not depend
// on the kind of sensor.
void OSDKiro::quellKiroImagePacket(std::span<const uint8_t> packet)
{
    handOut(m_image, OSDKiroImageData::initWithQuellImagePkt(packet));
}

void OSDKiro::quellKiroAlgorithmPacket(std::span<const uint8_t> packet)
{
    handOut(m_algs, OSDKiroAlgsData::initWithQuellAlgPkt(packet));
}

void OSDKiro::quellKiroDebugPacket(std::span<const uint8_t> packet)
{
    handOut(m_debug, OSDKiroDebugData::initWithQuellDebugPkt(packet));
}
