/*
 * Passes Quell sensor packets to a weakly held delegate and keeps the algorithm rate and the image
 * switch. Setters change that state under m_mutex once allowed() agrees; the send calls read the
 * switches and give accepted packets to deliver(), which copies the bytes and queues the delegate
 * call. Algorithm packets have no switch and go straight to deliver().
 */
#include <Sensors/TKQuellDevice.h>

#include <vector>

std::shared_ptr<TKQuellDevice> TKQuellDevice::create()
{
    return std::make_shared<TKQuellDevice>();
}

TKQuellDevice::TKQuellDevice() : TKDevice("com.tamber.kiro.quell") {}

void TKQuellDevice::setDeviceDelegate(std::weak_ptr<TKQuellDeviceDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

bool TKQuellDevice::getAlgsRate(uint8_t* rate, core::ErrorPtr* error) const
{
    std::lock_guard lock(m_mutex);
    // A refusal wins over a null pointer: only an allowed call with no place for the rate reports
    // BadArgument.
    if (!allowed(Operation::GetAlgsRate, error))
        return false;
    if (!rate) {
        if (error)
            *error = core::Error::create(kErrorDomain, BadArgument, "no place for the rate");
        return false;
    }
    *rate = m_algsRate;
    return true;
}

bool TKQuellDevice::setAlgsRate(uint8_t rate, core::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (!allowed(Operation::SetAlgsRate, error))
        return false;
    m_algsRate = rate;
    return true;
}

bool TKQuellDevice::enableImageDataMode(bool enable, core::ErrorPtr* error)
{
    std::lock_guard lock(m_mutex);
    if (!allowed(Operation::EnableImageDataMode, error))
        return false;
    m_imageDataMode = enable;
    return true;
}

bool TKQuellDevice::isImageDataModeEnabled() const
{
    std::lock_guard lock(m_mutex);
    return m_imageDataMode;
}

void TKQuellDevice::deliver(Call call, std::span<const uint8_t> packet)
{
    // Taking a copy keeps the locked section short; the mutex is free again before the work is
    // queued.
    std::weak_ptr<TKQuellDeviceDelegate> delegate;
    {
        std::lock_guard lock(m_mutex);
        delegate = m_delegate;
    }
    // The lambda owns its copy of the packet, because the sender's span need not outlive this
    // call. It holds the delegate weakly, so a waiting packet does not keep the delegate alive.
    queue()->asyncSettled([delegate, call, packet = std::vector<uint8_t>(packet.begin(), packet.end())] {
        if (auto target = delegate.lock())
            ((*target).*call)(packet);
    });
}

// The separate header is ignored, since a Quell packet carries its header in its own first 12
// bytes.
void TKQuellDevice::sendImagePacket(std::span<const uint8_t> packet, std::span<const uint8_t>)
{
    // isImageDataModeEnabled() locks and unlocks m_mutex by itself, so this method must not hold
    // the mutex around it or around deliver().
    if (isImageDataModeEnabled())
        deliver(&TKQuellDeviceDelegate::quellKiroImagePacket, packet);
}

void TKQuellDevice::sendAlgorithmPacket(std::span<const uint8_t> packet, std::span<const uint8_t>)
{
    deliver(&TKQuellDeviceDelegate::quellKiroAlgorithmPacket, packet);
}

void TKQuellDevice::sendDebugPacket(std::span<const uint8_t> packet, std::span<const uint8_t>)
{
    // Debug mode lives in the base class, and it is tested at sending time, so packets sent while
    // it is off are dropped and not kept for later.
    if (isAlgsDebugModeEnabled())
        deliver(&TKQuellDeviceDelegate::quellKiroDebugPacket, packet);
}
