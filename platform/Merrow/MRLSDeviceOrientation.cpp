#include <Merrow/MRLSDeviceOrientation.h>

#include <Core/NotificationCenter.h>
#include <Core/Preferences.h>

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<MRLSDeviceOrientation> s_shared;
}

std::shared_ptr<MRLSDeviceOrientation> MRLSDeviceOrientation::sharedDeviceOrientation()
{
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared) {
        bool inverted = false;
        if (auto prefs = core::Preferences::forDomain(kPreferenceDomain)) {
            prefs->synchronize();
            bool valid = false;
            inverted = prefs->boolValue(kInvertKey, &valid) && valid;
        }
        s_shared = std::make_shared<MRLSDeviceOrientation>(inverted);
    }
    return s_shared;
}

void MRLSDeviceOrientation::resetSharedForTesting()
{
    std::lock_guard lock(s_sharedMutex);
    s_shared.reset();
}

bool MRLSDeviceOrientation::isInverted() const
{
    std::lock_guard lock(m_mutex);
    return m_inverted;
}

void MRLSDeviceOrientation::setInverted(bool inverted)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_inverted == inverted)
            return;
        m_inverted = inverted;
    }
    core::NotificationCenter::defaultCenter()->post(MRLSDeviceOrientationInvertedDidChangeNotification,
                                                    shared_from_this());
}
