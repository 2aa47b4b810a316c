/*
 * Runs the presence check from start(): first the registry lookup, then one of two pings chosen by
 * the "slatra" device answer, and the outcome becomes the status code. Both pings go through the
 * same lazily created OSDBrenmoor, so an access set beforehand is the one they use. A cancelled
 * check stores no status but is still marked finished.
 */
#include <Testery/Diagnostic-4002/FennickPresenceController.h>

#include <Diagnostics/Shared/Engine/DAError.h>
#include <Diagnostics/Shared/Engine/DAValueUtilities.h>
#include <Hardware/DeviceAnswers.h>
#include <Hardware/DeviceRegistry.h>

void FennickPresenceController::start()
{
    if (!isCancelled())
        result()->setStatusCode(checkPresence().integerValue());
    setFinished(true);
}

core::Value FennickPresenceController::checkPresence()
{
    if (!isInRegistry())
        return core::Value(2151);
    auto slatra = hw::QDCopyAnswer("slatra");
    // A missing or non-boolean answer counts as false, which selects the card emulation ping.
    bool tablet = slatra && slatra->isBoolean() && slatra->boolValue();
    core::ErrorPtr error;
    bool answered = tablet ? pingSlatraNearField(&error) : pingNearField(&error);
    return core::Value(answered ? 0 : 2150);
}

bool FennickPresenceController::isInRegistry() const
{
    return hw::DeviceRegistry::shared()->matchingService(hw::DeviceRegistry::matchingForClass("TamberBrenmoorControl"))
           != nullptr;
}

bool FennickPresenceController::pingNearField(core::ErrorPtr* error)
{
    (void)error;
    auto access = nearField();
    // Blocks the calling thread until the session answers or the timeout passes.
    bool started = access->startCardEmulationWithTimeout(kCardEmulationTimeout);
    // Ended whatever the outcome: a session that started without emulating must not stay open either.
    access->stopCardEmulation();
    return started;
}

bool FennickPresenceController::pingSlatraNearField(core::ErrorPtr* error)
{
    auto serial = nearField()->serialNumber();
    // An absent serial number is passed on as nullopt, so one validity test covers both absent and
    // malformed values.
    if (!isValidSerialNumber(serial ? std::optional<core::Value>(*serial) : std::nullopt)) {
        DAError::setError(error, 1, "Server registration info missing seId");
        return false;
    }
    return true;
}

std::shared_ptr<OSDBrenmoor> FennickPresenceController::nearField()
{
    if (!m_nearField)
        m_nearField = OSDBrenmoor::create();
    return m_nearField;
}

void FennickPresenceController::setProxil(std::shared_ptr<OSDBrenmoor> nearField)
{
    m_nearField = std::move(nearField);
}
