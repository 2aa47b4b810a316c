/*
 * Holds what both sensor generations share: the operating mode, the debug switch, the set of
 * refused operations and the queue for deliveries. Each get, set or enable call locks m_mutex,
 * asks allowed(), and only then reads or changes state, so a refusal leaves everything as it was.
 * refuse() edits the set that allowed() consults, and operationNamed() turns a text name into the
 * operation to pass to it.
 */
#include <Sensors/TKDevice.h>

#include <Core/Format.h>

namespace {

struct Named {
    std::string_view name;
    TKDevice::Operation operation;
};

constexpr Named kOperations[] = {
    {"getOperatingMode", TKDevice::Operation::GetOperatingMode},
    {"setOperatingMode", TKDevice::Operation::SetOperatingMode},
    {"getAlgsRate", TKDevice::Operation::GetAlgsRate},
    {"setAlgsRate", TKDevice::Operation::SetAlgsRate},
    {"enableImageDataMode", TKDevice::Operation::EnableImageDataMode},
    {"enableAlgsReportAlways", TKDevice::Operation::EnableAlgsReportAlways},
    {"enableAlgsDebugMode", TKDevice::Operation::EnableAlgsDebugMode},
};

}

// Names must match exactly, case included; an unknown name gives nullopt.
std::optional<TKDevice::Operation> TKDevice::operationNamed(std::string_view name)
{
    for (const auto& entry : kOperations)
        if (entry.name == name)
            return entry.operation;
    return std::nullopt;
}

TKDevice::TKDevice(std::string queueLabel) : m_queue(core::DispatchQueue::create(std::move(queueLabel))) {}

// The caller must already hold m_mutex: m_refused is read here without locking, and taking the
// non-recursive mutex again would deadlock.
bool TKDevice::allowed(Operation operation, core::ErrorPtr* error) const
{
    if (!m_refused.count(operation))
        return true;
    if (error)
        *error = core::Error::create(kErrorDomain, Refused, "the sensor refused the request");
    return false;
}

// The set holds an operation once, so a single call with false lifts the refusal however often it
// was set.
void TKDevice::refuse(Operation operation, bool refused)
{
    std::lock_guard lock(m_mutex);
    if (refused)
        m_refused.insert(operation);
    else
        m_refused.erase(operation);
}

bool TKDevice::getDeviceOperatingMode(uint8_t* mode, core::ErrorPtr* error) const
{
    std::lock_guard lock(m_mutex);
    // Refusal is tested before the pointer, so a refused call with a null mode reports Refused,
    // not BadArgument.
    if (!allowed(Operation::GetOperatingMode, error))
        return false;
    if (!mode) {
        if (error)
            *error = core::Error::create(kErrorDomain, BadArgument, "no place for the mode");
        return false;
    }
    *mode = m_operatingMode;
    return true;
}

bool TKDevice::setDeviceOperatingMode(uint8_t mode, core::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (!allowed(Operation::SetOperatingMode, error))
        return false;
    m_operatingMode = mode;
    return true;
}

bool TKDevice::enableAlgsDebugMode(bool enable, core::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (!allowed(Operation::EnableAlgsDebugMode, error))
        return false;
    m_debugMode = enable;
    return true;
}

bool TKDevice::isAlgsDebugModeEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_debugMode;
}

std::string TKDevice::description() const
{
    std::lock_guard lock(m_mutex);
    // kindName() runs under m_mutex here, so an override must not lock it. With mode 4 a Quell
    // device reads "<TKQuellDevice mode 4>".
    return core::format("<%s mode %u>", kindName(), static_cast<unsigned>(m_operatingMode));
}
