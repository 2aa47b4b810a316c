/*
 * Finds a heart-rate optical sensor, switches its sample stream on and off, and passes samples to
 * registered handlers. Control enters through init, which runs the run loop until the device-added
 * callback has stored a device; a start then sets that device streaming and puts the handler in a
 * table. Samples return through the input callbacks, become one OSDLumarData and meet in fanOut,
 * which queues a call per handler. One non-recursive mutex guards the device, stream flag, table
 * and last sample, so code holding it must not call the locking accessors.
 */
#include <Testery/Common/OSDLumar.h>

#include <Core/RunLoop.h>
#include <Sensors/TELumarInputSummaryLayout.h>
#include <Sensors/TEOndriDravikDevice.h>
#include <Sensors/TEOndriLumarDevice.h>
#include <Sensors/TEOndriTalvexDevice.h>
#include <Sensors/TESulfeLumarDevice.h>
#include <Testery/Common/OSDError.h>
#include <Testery/Common/OSDLumarConstants.h>
#include <Vexbase/DiagnosticLogHandle.h>
#include <cstring>

namespace {

core::Log lumarLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryTests);
}

// Gives log and error texts something to print when there is no device, so callers need no null
// check of their own.
std::string describe(const std::shared_ptr<TEDevice>& device)
{
    return device ? device->description() : std::string("(null)");
}

// Two lowercase digits per byte, high half first, with a space before every fourth byte except the
// first: the bytes 1, 2, 3, 4, 5 give "<01020304 05>", and an empty span gives "<>".
std::string hexText(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "<";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i && i % 4 == 0)
            text += ' ';
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text + ">";
}

}

// An object built directly, without init, has no manager and no device; a start on it logs an
// unknown device class and registers nothing.
OSDLumar::OSDLumar() = default;

std::shared_ptr<OSDLumar> OSDLumar::init()
{
    auto lumar = std::make_shared<OSDLumar>();
    auto manager = TamberElementsManager::create();
    lumar->m_elementsManager = manager;
    // The delegate is set before the start, so that a device reported as soon as the manager runs
    // already has somewhere to go.
    manager->setDelegate(std::static_pointer_cast<TamberElementsManagerDelegate>(lumar));
    manager->start();
    // The manager's device-added callback stops this run early.
    core::RunLoop::current()->runFor(kDeviceWait);
    // The run loop also returns when the time is up, so the stored device, not the return from the
    // wait, decides between success and an empty result.
    if (!lumar->device())
        return nullptr;
    return lumar;
}

OSDLumar::~OSDLumar()
{
    // The manager is null unless init made the object.
    if (m_elementsManager)
        m_elementsManager->stop();
}

// Returns a shared copy taken under the lock. The caller can then talk to the device without
// holding the mutex, and the device object stays alive even if it is removed meanwhile.
std::shared_ptr<TEDevice> OSDLumar::device() const
{
    std::lock_guard lock(m_mutex);
    return m_lumarDevice;
}

bool OSDLumar::lumarAvailable() const
{
    return device() != nullptr;
}

bool OSDLumar::startedDataStream() const
{
    std::lock_guard lock(m_mutex);
    return m_startedDataStream;
}

// Adopts only the two Lumar classes; other kinds are logged and leave the wait in init running. An
// adopted device replaces one stored earlier.
void OSDLumar::deviceManagerAddedDevice(TamberElementsManager&, const std::shared_ptr<TEDevice>& device)
{
    if (std::dynamic_pointer_cast<TEOndriLumarDevice>(device) || std::dynamic_pointer_cast<TESulfeLumarDevice>(device)) {
        lumarLog().log("Added Lumar device: %@", describe(device));
        {
            // The lock covers only the assignment and is released before the device is called.
            std::lock_guard lock(m_mutex);
            m_lumarDevice = device;
        }
        // The cast goes through OSDLumar because the object base and TEInputDelegate are separate
        // bases of this class, with no static cast between them.
        device->setInputDelegate(std::static_pointer_cast<TEInputDelegate>(
            std::static_pointer_cast<OSDLumar>(shared_from_this())));
        // Ends the wait in init. The device is stored first, since init reads it right after the
        // run returns.
        core::RunLoop::current()->stop();
    } else if (std::dynamic_pointer_cast<TEOndriDravikDevice>(device)
               || std::dynamic_pointer_cast<TEOndriTalvexDevice>(device)) {
        lumarLog().debug("Manager attempted to add Ondri device: %@", describe(device));
    } else {
        lumarLog().debug("Manager attempted to add unknown Ondri device: %@", describe(device));
    }
}

void OSDLumar::deviceManagerRemovedDevice(TamberElementsManager&, const std::shared_ptr<TEDevice>& device)
{
    std::lock_guard lock(m_mutex);
    // Devices are compared by pointer identity. Without the null test, a null argument would match
    // an empty m_lumarDevice and be logged as a removal.
    if (device && device == m_lumarDevice) {
        lumarLog().log("Removed Ondri Lumar device: %@", describe(device));
        m_lumarDevice.reset();
    } else {
        lumarLog().debug("Manager attempted to remove unknown Ondri device: %@", describe(device));
    }
}

// Starts the device if needed, then registers the handler, in that order, so a failed start leaves
// the table as it was. A null queue or handler is ignored without a log entry. The lock is held
// throughout, so two concurrent callers cannot both start the stream.
void OSDLumar::startLumarUpdatesToQueue(std::shared_ptr<core::OperationQueue> queue, HandlerRef handler)
{
    if (!queue || !handler)
        return;
    std::lock_guard lock(m_mutex);
    if (!m_startedDataStream) {
        bool started = false;
        // Reads m_lumarDevice directly: device() would lock the same mutex again.
        if (auto ondri = std::dynamic_pointer_cast<TEOndriLumarDevice>(m_lumarDevice)) {
            started = ondri->startInputDataStream();
            if (!started)
                lumarLog().error("Could not start input data stream on TEOndriLumarDevice.");
        } else if (auto sulfe = std::dynamic_pointer_cast<TESulfeLumarDevice>(m_lumarDevice)) {
            core::ErrorPtr error;
            // This kind needs two steps, streaming mode and then raw data, and counts as started
            // only if both succeed; a failed first step skips the second.
            if (!sulfe->setOperatingMode(TESulfeLumarDevice::kStreamingMode, &error))
                lumarLog().error("Could not set streaming mode on TESulfeLumarDevice. Error = %@", error);
            else if (!sulfe->setRawData(true, &error))
                lumarLog().error("Could not set raw data mode on TESulfeLumarDevice. Error = %@", error);
            else
                started = true;
        } else {
            lumarLog().error("Unknown device class: %@", describe(m_lumarDevice));
            return;
        }
        if (!started) {
            lumarLog().error("Failed to start Lumar updates.");
            return;
        }
        m_startedDataStream = true;
        lumarLog().log("Started Lumar data stream.");
    }
    // A handler already in the table keeps its place and only gets the new queue, so no handler is
    // called twice for one sample.
    for (auto& entry : m_operationQueueTable)
        if (entry.first == handler) {
            entry.second = std::move(queue);
            return;
        }
    m_operationQueueTable.emplace_back(std::move(handler), std::move(queue));
}

// Registers a handler that only logs errors, which keeps the stream running and lumarData() up to
// date. Each call makes a new handler object, so a repeated call adds an entry instead of
// replacing one.
void OSDLumar::startLumarUpdates()
{
    auto queue = core::OperationQueue::current();
    if (!queue) {
        lumarLog().error("[ERROR] Lumar updates need the caller's operation queue; there is none.");
        return;
    }
    startLumarUpdatesToQueue(queue, std::make_shared<const Handler>([](auto, core::ErrorPtr error) {
        if (error)
            lumarLog().error("Lumar input report callback failed: %@", error);
    }));
}

// Stops the device only if a stream was started, then forgets all handlers. If the device refuses
// or is of no known class, the flag and the table stay as they are, so the stop can be tried
// again. Calls already queued are not cancelled and may still run afterwards.
void OSDLumar::stopLumarUpdates()
{
    std::lock_guard lock(m_mutex);
    if (m_startedDataStream) {
        bool stopped = false;
        if (auto ondri = std::dynamic_pointer_cast<TEOndriLumarDevice>(m_lumarDevice)) {
            stopped = ondri->stopInputDataStream();
            if (!stopped)
                lumarLog().error("Could not stop input data stream on TEOndriLumarDevice.");
        } else if (auto sulfe = std::dynamic_pointer_cast<TESulfeLumarDevice>(m_lumarDevice)) {
            core::ErrorPtr error;
            // Zero is the off mode here; raw data is switched off only after that has succeeded.
            if (!sulfe->setOperatingMode(0, &error))
                lumarLog().error("Could not set off mode on TESulfeLumarDevice. Error = %@", error);
            else if (!sulfe->setRawData(false, &error))
                lumarLog().error("Could not unset raw data mode on TESulfeLumarDevice.  Error = %@", error);
            else
                stopped = true;
        } else {
            lumarLog().error("Unknown device class: %@", describe(m_lumarDevice));
        }
        if (!stopped) {
            lumarLog().error("Failed to stop Lumar updates.");
            return;
        }
        m_startedDataStream = false;
        lumarLog().log("Stopped Lumar data stream.");
    }
    m_operationQueueTable.clear();
}

// True only when the device delivered a value. Only the Ondri class has a schedule; a Sulfe device
// gives a plain log entry, and a missing device is reported as an unknown class.
bool OSDLumar::getScanSchedule(uint8_t* schedule)
{
    auto d = device();
    if (auto ondri = std::dynamic_pointer_cast<TEOndriLumarDevice>(d)) {
        if (ondri->getScheduleIndex(schedule))
            return true;
        lumarLog().error("Could not get Lumar scan schedule ID.");
        return false;
    }
    if (std::dynamic_pointer_cast<TESulfeLumarDevice>(d)) {
        lumarLog().log("scanSchedule method doesn't exist in TESulfeLumarDevice.");
        return false;
    }
    lumarLog().error("Unknown device class: %@", describe(d));
    return false;
}

uint8_t OSDLumar::scanSchedule()
{
    uint8_t schedule = 0;
    // The result is checked so that a failed read gives 0 whatever the device call left in the
    // variable.
    return getScanSchedule(&schedule) ? schedule : 0;
}

bool OSDLumar::setScanSchedule(uint8_t schedule)
{
    auto d = device();
    if (auto ondri = std::dynamic_pointer_cast<TEOndriLumarDevice>(d)) {
        if (!ondri->setScheduleIndex(schedule)) {
            lumarLog().error("Could not set Lumar scan schedule ID to %u.", static_cast<unsigned>(schedule));
            return false;
        }
        lumarLog().log("Successfully set Lumar scan schedule ID to %u.", static_cast<unsigned>(schedule));
        return true;
    }
    if (std::dynamic_pointer_cast<TESulfeLumarDevice>(d)) {
        lumarLog().log("setScanSchedule method doesn't exist in TESulfeLumarDevice.");
        return false;
    }
    lumarLog().error("Unknown device class: %@", describe(d));
    return false;
}

// Follows the same three-way choice as getScanSchedule: ask an Ondri device, decline for Sulfe,
// log an error for anything else.
bool OSDLumar::getDigiPotSource(uint8_t* source)
{
    auto d = device();
    if (auto ondri = std::dynamic_pointer_cast<TEOndriLumarDevice>(d)) {
        if (ondri->getDigipotSource(source))
            return true;
        lumarLog().error("Could not get Lumar digipot source.");
        return false;
    }
    if (std::dynamic_pointer_cast<TESulfeLumarDevice>(d)) {
        lumarLog().log("digiPotSource method doesn't exist in TESulfeLumarDevice.");
        return false;
    }
    lumarLog().error("Unknown device class: %@", describe(d));
    return false;
}

uint8_t OSDLumar::digiPotSource()
{
    uint8_t source = 0;
    return getDigiPotSource(&source) ? source : 0;
}

bool OSDLumar::setDigiPotSource(uint8_t source)
{
    auto d = device();
    if (auto ondri = std::dynamic_pointer_cast<TEOndriLumarDevice>(d)) {
        if (!ondri->setDigipotSource(source)) {
            lumarLog().error("Could not set Lumar digipot source to %u.", static_cast<unsigned>(source));
            return false;
        }
        return true;
    }
    if (std::dynamic_pointer_cast<TESulfeLumarDevice>(d)) {
        lumarLog().log("setDigiPotSource method doesn't exist in TESulfeLumarDevice.");
        return false;
    }
    lumarLog().error("Unknown device class: %@", describe(d));
    return false;
}

// Byte 0 is skipped, bytes 1 to 4 are flags, and four 32-bit counters follow from byte 5. Only
// nonzero entries are put in the dictionary, so a report without errors gives an empty dictionary,
// which differs from no result. With byte 2 set to 1 and byte 13 to 7, the result holds the
// defaults-loaded key with 1 and the mode-switch key with 7.
std::optional<core::Dictionary> OSDLumar::criticalErrorsFromReport(std::span<const uint8_t> report)
{
    if (report.size() < te::kCriticalErrorReportSize)
        return std::nullopt;
    // The order of both key tables is the order of the fields in the report; moving an entry would
    // attach its name to another field.
    static const char* const kFlags[] = {OSDLumarCalibrationInvalidKey, OSDLumarCalibrationDefaultsLoadedKey,
                                         OSDLumarADCInitFailedKey, OSDLumarDPOTInitFailedKey};
    static const char* const kCounters[] = {OSDLumarDRDY0GlitchesCountKey, OSDLumarDRDY1ErrorsCountKey,
                                            OSDLumarModeSwitchFailureCountKey, OSDLumarPPSampleOverflowCountKey};
    core::MutableDictionary errors;
    for (size_t i = 0; i < 4; ++i) {
        uint8_t flag = report[1 + i];
        if (!flag)
            continue;
        lumarLog().log("Found Lumar critical error: %@", kFlags[i]);
        // The flag's own value is kept, not just true or false.
        errors.set(kFlags[i], static_cast<int64_t>(flag));
    }
    for (size_t i = 0; i < 4; ++i) {
        uint32_t count;
        // Counter i starts at 5 + 4 * i, so counter 2 is at byte 13. These offsets are not
        // multiples of four, hence the copy instead of a pointer cast.
        std::memcpy(&count, report.data() + 5 + 4 * i, sizeof count);
        if (!count)
            continue;
        lumarLog().log("Found Lumar critical error: %@ %u", kCounters[i], count);
        errors.set(kCounters[i], static_cast<int64_t>(count));
    }
    return errors.build();
}

std::optional<core::Dictionary> OSDLumar::getCrititcalErrors()
{
    auto d = device();
    std::vector<uint8_t> buffer(te::kCriticalErrorReportSize, 0);
    // Asked through the base class, so the device kind does not matter. A missing device and a
    // nonzero status end in the same log entry and an empty result.
    if (!d || d->getFeatureReport(te::kCriticalErrorReportID, buffer) != 0) {
        lumarLog().error("get lumar feature report failed!");
        return std::nullopt;
    }
    lumarLog().log("Received lumar critical error data: %@", hexText(buffer));
    return criticalErrorsFromReport(buffer);
}

bool OSDLumar::checkHWStatus(core::ErrorPtr* error)
{
    auto d = device();
    // The cast is also null when there is no device; the error text then names "(null)". A failure
    // of the Sulfe device itself passes on the device's own error.
    if (auto sulfe = std::dynamic_pointer_cast<TESulfeLumarDevice>(d))
        return sulfe->getHwStats(error);
    OSDError::setError(error, kErrorDomain, 1, "Obtaining HW Status only supported in TESulfeLumarDevice. You're using %@.",
                       describe(d));
    return false;
}

std::shared_ptr<OSDLumarData> OSDLumar::lumarData() const
{
    std::lock_guard lock(m_mutex);
    return m_lumarData;
}

void OSDLumar::setLumarData(std::shared_ptr<OSDLumarData> data)
{
    std::lock_guard lock(m_mutex);
    m_lumarData = std::move(data);
}

// A copy, so the caller can walk it without the lock while handlers come and go.
std::vector<std::pair<OSDLumar::HandlerRef, std::shared_ptr<core::OperationQueue>>> OSDLumar::_operationQueueTable() const
{
    std::lock_guard lock(m_mutex);
    return m_operationQueueTable;
}

// Stores the sample and queues one call per handler under a single lock, so a stop cannot clear
// the table halfway through. A null sample, from a record that was too short, is dropped and the
// last good one stays.
void OSDLumar::fanOut(std::shared_ptr<OSDLumarData> data)
{
    if (!data)
        return;
    std::lock_guard lock(m_mutex);
    m_lumarData = data;
    // The operation holds its own references to handler and sample, which keeps both alive after
    // the table is cleared. All handlers share the same sample object.
    for (const auto& [handler, queue] : m_operationQueueTable)
        queue->addOperation([handler = handler, data] { (*handler)(data, nullptr); });
}

void OSDLumar::tamberElementsLumarInput(std::span<const uint8_t> summary, TEDevice&)
{
    fanOut(OSDLumarData::initWithInputSummary(summary));
}

void OSDLumar::tamberElementsSulfeRawPacket(std::span<const uint8_t> packet)
{
    lumarLog().debug("Received callback: tamberElementsSulfeRawPacket");
    // The fixed size cuts a longer packet down and rejects a shorter one.
    fanOut(OSDLumarData::initWithPacket(packet, te::kSulfeRawPacketSize));
}

void OSDLumar::teSulfeLumarHALPacket(std::span<const uint8_t> packet)
{
    lumarLog().debug("Received callback: teSulfeLumarHALPacket");
    // Passing the packet's own size accepts any length, even an empty packet; the two callbacks
    // below do the same.
    fanOut(OSDLumarData::initWithPacket(packet, packet.size()));
}

void OSDLumar::teSulfeLumarRawPPGPacket(std::span<const uint8_t> packet)
{
    lumarLog().debug("Received callback: teSulfeLumarRawPPGPacket");
    fanOut(OSDLumarData::initWithPacket(packet, packet.size()));
}

void OSDLumar::teSulfeLumarHRPacket(std::span<const uint8_t> packet)
{
    lumarLog().debug("Received callback: teSulfeLumarHRPacket");
    fanOut(OSDLumarData::initWithPacket(packet, packet.size()));
}

// Only logged: a feature report is not a sample and reaches no handler.
void OSDLumar::teSulfeLumarLogFeatureReport(std::span<const uint8_t>, uint8_t, bool)
{
    lumarLog().debug("Received callback: teSulfeLumarLogFeatureReport");
}
