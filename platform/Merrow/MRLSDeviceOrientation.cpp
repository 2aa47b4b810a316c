/*
 * Keeps one shared record of how the watch is worn and announces when the screen turns over. The
 * first use reads the stored preference; after that, changes come through setInverted, either
 * directly or from a "wearSide" step that works out the value from wrist and crown. The steps
 * arrive on the main queue.
 */
#include <Merrow/MRLSDeviceOrientation.h>

#include <Core/NotificationCenter.h>
#include <Core/DispatchQueue.h>
#include <Core/Preferences.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<MRLSDeviceOrientation> s_shared;
}

std::shared_ptr<MRLSDeviceOrientation> MRLSDeviceOrientation::sharedDeviceOrientation()
{
    // Done before s_sharedMutex is taken, since the step's handler calls this method again and
    // takes that mutex itself.
    installWearerSteps();
    std::lock_guard lock(s_sharedMutex);
    if (!s_shared) {
        bool inverted = false;
        if (auto prefs = core::Preferences::forDomain(kPreferenceDomain)) {
            prefs->synchronize();
            bool valid = false;
            // A value that is not reported as valid counts as not inverted.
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
    // Posted after the lock is released, so an observer can call isInverted, which takes the same
    // mutex.
    core::NotificationCenter::defaultCenter()->post(MRLSDeviceOrientationInvertedDidChangeNotification,
                                                    shared_from_this());
}

void MRLSDeviceOrientation::wearSide(const std::string& wrist, const std::string& crown)
{
    bool inverted;
    {
        std::lock_guard lock(m_mutex);
        // Other text, the empty string included, leaves that side as it was. With wrist and crown
        // at "left" and "right", a step with only wrist "right" makes both "right" and inverts the
        // screen.
        if (wrist == "left" || wrist == "right")
            m_wrist = wrist;
        if (crown == "left" || crown == "right")
            m_crown = crown;
        inverted = m_wrist == m_crown;
    }
    setInverted(inverted);
}

void MRLSDeviceOrientation::installWearerSteps()
{
    // A function-local static, so the registration is constructed once however often this runs.
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        dispatch.addHandler("wearSide", core::DispatchQueue::main(), [](const sys::WearerStep& step) {
            auto text = [&](const char* key) {
                const auto* v = step.fields.find(key);
                return v && v->isString() ? *v->ifString() : std::string();
            };
            // Looks up the shared object at each step instead of capturing it, so steps still
            // reach the current one after a reset.
            sharedDeviceOrientation()->wearSide(text("wrist"), text("crown"));
        });
    });
    registration.ensure();
}
