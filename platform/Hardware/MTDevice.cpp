#include <Hardware/DeviceRegistry.h>
#include <Hardware/MTDevice.h>
#include <Hardware/ReturnCode.h>

#include <cstring>

namespace hw {

std::shared_ptr<MTDevice> MTDevice::createDefault()
{
    return createDefault(MultitouchController::shared());
}

std::shared_ptr<MTDevice> MTDevice::createDefault(const std::shared_ptr<MultitouchController>& controller)
{
    if (!controller || !controller->isPresent())
        return {};
    controller->noteOpened();
    return std::make_shared<MTDevice>(controller);
}

MTDevice::MTDevice(std::shared_ptr<MultitouchController> controller) : m_controller(std::move(controller)) {}

MTDevice::~MTDevice()
{
    release();
}

int32_t MTDevice::start(uint32_t option)
{
    std::lock_guard lock(m_mutex);
    if (!m_controller)
        return kReturnNoDevice;
    m_controller->noteStarted(option);
    int32_t code = m_controller->startCode();
    m_running = code == kReturnSuccess;
    return code;
}

int32_t MTDevice::stop()
{
    std::lock_guard lock(m_mutex);
    if (!m_controller)
        return kReturnNoDevice;
    m_running = false;
    return kReturnSuccess;
}

void MTDevice::release()
{
    std::lock_guard lock(m_mutex);
    if (!m_controller)
        return;
    m_controller->noteReleased();
    m_controller.reset();
    m_running = false;
}

bool MTDevice::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool MTDevice::supportsForce() const
{
    std::lock_guard lock(m_mutex);
    return m_controller && m_controller->supportsForce();
}

int32_t MTDevice::getReport(uint8_t id, uint8_t* buffer, size_t bufferSize, size_t* length)
{
    std::lock_guard lock(m_mutex);
    if (!m_controller)
        return kReturnNoDevice;
    if (!length || (!buffer && bufferSize))
        return kReturnBadArgument;
    if (!m_running)
        return kReturnNotReady;
    auto report = m_controller->report(id);
    if (!report)
        return kReturnUnsupported;
    if (report->code != kReturnSuccess)
        return report->code;
    if (report->bytes.size() > bufferSize)
        return kReturnOverrun;
    if (report->bytes.size())
        std::memcpy(buffer, report->bytes.bytes(), report->bytes.size());
    *length = report->bytes.size();
    return kReturnSuccess;
}

std::shared_ptr<RegistryEntry> MTDevice::service() const
{
    std::shared_ptr<MultitouchController> controller;
    {
        std::lock_guard lock(m_mutex);
        controller = m_controller;
    }
    if (!controller)
        return {};
    auto matching = controller->serviceMatching();
    if (matching.empty())
        return {};
    return DeviceRegistry::shared()->matchingService(matching);
}

}
