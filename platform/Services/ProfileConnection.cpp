/*
 * Holds whether a passcode is set and whether the watch is locked, with one mutex over both and
 * over the observer list. The passcode state starts from the profile and changes through
 * setPasscodeSet, which notifies observers later on the main queue, outside the mutex, so they may
 * call back into the connection. Locking and unlocking notify nobody.
 */
#include <Core/DispatchQueue.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <Services/ProfileConnection.h>
#include <algorithm>

namespace {
hw::SharedInstance<ProfileConnection>& instance()
{
    static hw::SharedInstance<ProfileConnection> shared;
    return shared;
}
}

std::shared_ptr<ProfileConnection> ProfileConnection::sharedConnection()
{
    return instance().get();
}

void ProfileConnection::resetSharedForTesting()
{
    instance().set({});
}

std::shared_ptr<ProfileConnection> ProfileConnection::fromProfile(const core::DeviceProfile& profile,
                                                                  core::ErrorPtr* error)
{
    auto connection = std::make_shared<ProfileConnection>();
    bool set = false;
    auto failure = hw::readProfileSection(profile, "passcode", [&](const hw::ProfileNode& section) {
        section.allowOnly({"set"});
        set = section.has("set") && section.member("set").boolean();
    });
    if (failure && error)
        *error = failure;
    // A section that fails to read still gives a usable connection, with no passcode set; the
    // caller learns of the failure only through error.
    connection->m_passcodeSet = !failure && set;
    return connection;
}

bool ProfileConnection::isPasscodeSet() const
{
    std::lock_guard lock(m_mutex);
    return m_passcodeSet;
}

void ProfileConnection::addObserver(const std::shared_ptr<ProfileConnectionObserver>& observer)
{
    std::lock_guard lock(m_mutex);
    m_observers.push_back(observer);
}

void ProfileConnection::removeObserver(const ProfileConnectionObserver* observer)
{
    std::lock_guard lock(m_mutex);
    // Also clears out observers that have since been destroyed, and removes every entry of one
    // that was added more than once.
    std::erase_if(m_observers, [&](const auto& weak) {
        auto held = weak.lock();
        return !held || held.get() == observer;
    });
}

size_t ProfileConnection::observerCount() const
{
    std::lock_guard lock(m_mutex);
    return std::count_if(m_observers.begin(), m_observers.end(), [](const auto& w) { return !w.expired(); });
}

void ProfileConnection::lockDeviceImmediately(bool immediately)
{
    (void)immediately;
    std::lock_guard lock(m_mutex);
    m_locked = true;
    // Counts calls, so locking a watch that is already locked still adds one.
    ++m_lockCount;
}

bool ProfileConnection::isDeviceLocked() const
{
    std::lock_guard lock(m_mutex);
    return m_locked;
}

unsigned ProfileConnection::lockCount() const
{
    std::lock_guard lock(m_mutex);
    return m_lockCount;
}

void ProfileConnection::unlockDevice()
{
    std::lock_guard lock(m_mutex);
    m_locked = false;
}

void ProfileConnection::setPasscodeSet(bool set)
{
    std::vector<std::weak_ptr<ProfileConnectionObserver>> observers;
    {
        std::lock_guard lock(m_mutex);
        // Setting the value it already has notifies nobody.
        if (m_passcodeSet == set)
            return;
        m_passcodeSet = set;
        observers = m_observers;
    }
    // Keeps the connection alive until the block has run. It requires that a shared_ptr owns the
    // connection.
    auto self = shared_from_this();
    core::DispatchQueue::main()->async([self, observers] {
        // The block holds weak references, so an observer destroyed before it runs is skipped.
        for (auto& weak : observers)
            if (auto observer = weak.lock())
                observer->profileConnectionDidReceivePasscodeChangedNotification(*self);
    });
}
