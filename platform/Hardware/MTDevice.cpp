/*
 * Gives callers handles on a controller's touch devices and carries touch updates from the
 * controller to registered callbacks. A handle is made by open, which also lists it with the
 * controller; the controller then calls deliver, deliver queues a block on the attached run loop,
 * and perform calls the callbacks there. The handle's mutex is held during most calls into the
 * controller, which takes its own, so code holding the controller's lock must not call into a
 * handle.
 */
#include <Hardware/DeviceRegistry.h>
#include <Hardware/MTDevice.h>
#include <Hardware/ReturnCode.h>

#include <Core/RunLoop.h>
#include <algorithm>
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
    // With no device marked built in, index 0 is opened instead; if the list is empty too, the
    // handle still opens and keeps the default device info.
    return open(controller, controller->builtInDevice().value_or(0));
}

std::vector<std::shared_ptr<MTDevice>> MTDevice::createList()
{
    return createList(MultitouchController::shared());
}

std::vector<std::shared_ptr<MTDevice>> MTDevice::createList(const std::shared_ptr<MultitouchController>& controller)
{
    std::vector<std::shared_ptr<MTDevice>> list;
    if (!controller || !controller->isPresent())
        return list;
    for (size_t i = 0; i < controller->devices().size(); ++i)
        list.push_back(open(controller, i));
    return list;
}

std::shared_ptr<MTDevice> MTDevice::open(const std::shared_ptr<MultitouchController>& controller, size_t index)
{
    // The count goes up here and comes down once in release. noteHandle has to wait for
    // make_shared, because it needs the finished handle's shared pointer.
    controller->noteOpened();
    auto device = std::make_shared<MTDevice>(controller, index);
    controller->noteHandle(index, device);
    return device;
}

MTDevice::MTDevice(std::shared_ptr<MultitouchController> controller, size_t index)
    : m_controller(std::move(controller)), m_index(index)
{
    // The entry is copied into m_info, so parserType and isBuiltIn keep answering after release
    // and ignore later changes to the controller's list.
    auto devices = m_controller->devices();
    if (index < devices.size())
        m_info = devices[index];
}

MTDevice::~MTDevice()
{
    release();
}

int32_t MTDevice::start(uint32_t option)
{
    std::lock_guard lock(m_mutex);
    if (!m_controller)
        return kReturnNoDevice;
    // The option is recorded even when the controller then refuses. A refusal also clears
    // m_running on a handle that was already running.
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
    // Callbacks and run loop stay attached, so a later start resumes delivery without registering
    // again.
    m_running = false;
    return kReturnSuccess;
}

void MTDevice::release()
{
    std::lock_guard lock(m_mutex);
    // An empty controller marks a released handle, so release followed by the destructor lowers
    // the handle count only once.
    if (!m_controller)
        return;
    m_controller->noteReleased();
    m_controller.reset();
    m_running = false;
    m_callbacks.clear();
    m_runLoop.reset();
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
    // A null buffer is accepted only with size 0, which can succeed only for an empty report.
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
    // memcpy must not be given a null pointer even for zero bytes, and an empty report may come
    // with a null buffer.
    if (report->bytes.size())
        std::memcpy(buffer, report->bytes.bytes(), report->bytes.size());
    *length = report->bytes.size();
    return kReturnSuccess;
}

std::shared_ptr<RegistryEntry> MTDevice::service() const
{
    // The registry is searched with the lock free; the local pointer keeps the controller alive if
    // the handle is released meanwhile.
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

namespace hw {

uint32_t MTDevice::parserType() const
{
    std::lock_guard lock(m_mutex);
    return m_info.parserType;
}

bool MTDevice::isBuiltIn() const
{
    std::lock_guard lock(m_mutex);
    return m_info.builtIn;
}

bool MTDevice::registerPathCallback(PathCallback callback, std::weak_ptr<void> context)
{
    std::lock_guard lock(m_mutex);
    if (!m_controller || !callback)
        return false;
    // The function pointer is the key, so one function has one entry per handle however often it
    // is registered.
    auto it = std::find_if(m_callbacks.begin(), m_callbacks.end(), [&](auto& r) { return r.callback == callback; });
    if (it != m_callbacks.end())
        it->context = std::move(context);
    else
        m_callbacks.push_back({callback, std::move(context)});
    return true;
}

void MTDevice::unregisterPathCallback(PathCallback callback)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_callbacks, [&](auto& r) { return r.callback == callback; });
}

std::shared_ptr<MTRunLoopSource> MTDevice::createRunLoopSource()
{
    std::lock_guard lock(m_mutex);
    if (!m_controller || !m_running)
        return {};
    return std::make_shared<MTRunLoopSource>(weak_from_this());
}

void MTDevice::attachRunLoop(const std::shared_ptr<core::RunLoop>& runLoop)
{
    std::lock_guard lock(m_mutex);
    // One run loop at a time: a later one replaces the earlier, and an empty pointer detaches.
    m_runLoop = runLoop;
}

void MTDevice::deliver(const MTTouch& touch)
{
    std::shared_ptr<core::RunLoop> loop;
    {
        std::lock_guard lock(m_mutex);
        if (!m_controller || !m_running || m_callbacks.empty())
            return;
        loop = m_runLoop.lock();
    }
    // The block holds the handle weakly, so a queued update does not keep a dropped handle alive,
    // and it copies the touch because the caller's may be gone by then.
    if (loop)
        loop->performBlock([weak = weak_from_this(), touch] {
            if (auto self = weak.lock())
                self->perform(touch);
        });
}

void MTDevice::perform(const MTTouch& touch)
{
    std::vector<Registration> callbacks;
    {
        // Read when the update is performed: a callback unregistered (or a device stopped) meanwhile gets nothing.
        std::lock_guard lock(m_mutex);
        if (!m_controller || !m_running)
            return;
        callbacks = m_callbacks;
    }
    // Callbacks run from a copy of the list with the lock free, so they may call back into this
    // handle. The list is checked again before each one: if the first callback unregisters the
    // second, the second is skipped in the same round.
    for (const auto& registration : callbacks) {
        {
            std::lock_guard lock(m_mutex);
            if (std::none_of(m_callbacks.begin(), m_callbacks.end(),
                             [&](auto& r) { return r.callback == registration.callback; }))
                continue;
        }
        // Locking the context keeps it alive for the length of the call.
        if (auto context = registration.context.lock())
            registration.callback(*this, touch.path, touch.state, touch, context);
    }
}

}
