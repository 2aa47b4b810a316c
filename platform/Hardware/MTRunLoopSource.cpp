/*
 * Attaches the device behind a source to a run loop or detaches it, doing nothing once the device
 * is gone.
 */
#include <Hardware/MTDevice.h>
#include <Hardware/MTRunLoopSource.h>

namespace hw {

void MTRunLoopSource::addToRunLoop(const std::shared_ptr<core::RunLoop>& runLoop)
{
    if (auto device = m_device.lock())
        device->attachRunLoop(runLoop);
}

void MTRunLoopSource::invalidate()
{
    if (auto device = m_device.lock())
        device->attachRunLoop({});
}

}
