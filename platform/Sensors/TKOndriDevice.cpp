/*
 * Passes Ondri sensor packets to a weakly held delegate through the device's queue. Each send call
 * checks its switch, if it has one, and hands deliver() the delegate method to call. deliver()
 * copies the bytes and queues the call, so sending does not wait for the delegate.
 */
#include <Sensors/TKOndriDevice.h>

#include <vector>

std::shared_ptr<TKOndriDevice> TKOndriDevice::create()
{
    return std::make_shared<TKOndriDevice>();
}

TKOndriDevice::TKOndriDevice() : TKDevice("com.tamber.kiro.ondri") {}

void TKOndriDevice::setDeviceDelegate(std::weak_ptr<TKOndriDeviceDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool TKOndriDevice::enableAlgsReportAlways(bool enable, core::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (!allowed(Operation::EnableAlgsReportAlways, error))
        return false;
    m_reportAlways = enable;
    return true;
}

bool TKOndriDevice::isAlgsReportAlwaysEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_reportAlways;
}

void TKOndriDevice::deliver(Call call, std::span<const uint8_t> packet, std::span<const uint8_t> header)
{
    // The delegate is copied under the lock, so a concurrent setDeviceDelegate() is harmless and a
    // queued packet still goes to the delegate set when it was sent.
    std::weak_ptr<TKOndriDeviceDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate;
    }
    // The spans are only borrowed from the sender and may be gone when the queue runs, so the
    // lambda owns copies of both.
    queue()->asyncSettled([delegate, call, packet = std::vector<uint8_t>(packet.begin(), packet.end()),
                    header = std::vector<uint8_t>(header.begin(), header.end())] {
        // Locking the weak pointer keeps the delegate alive during the call; if it has gone, the
        // packet is dropped.
        if (auto target = delegate.lock())
            ((*target).*call)(packet, header);
    });
}

void TKOndriDevice::sendImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
{
    deliver(&TKOndriDeviceDelegate::ondriKiroImagePacket, packet, header);
}

void TKOndriDevice::sendAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
{
    // The switch is read when the packet is sent, so turning it off later does not recall packets
    // already queued. The getter releases m_mutex before deliver() locks it again.
    if (isAlgsReportAlwaysEnabled())
        deliver(&TKOndriDeviceDelegate::ondriKiroAlgorithmPacket, packet, header);
}

void TKOndriDevice::sendDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t> header)
{
    if (isAlgsDebugModeEnabled())
        deliver(&TKOndriDeviceDelegate::ondriKiroDebugPacket, packet, header);
}
