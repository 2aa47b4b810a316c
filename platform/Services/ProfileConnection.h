// platform/Services/ProfileConnection.h
#pragma once
#include <Core/DeviceProfile.h>
#include <memory>
#include <mutex>
#include <vector>

class ProfileConnection;

// Hears that the watch's passcode was set or removed (on the main queue).
class ProfileConnectionObserver {
public:
    virtual ~ProfileConnectionObserver() = default;
    virtual void profileConnectionDidReceivePasscodeChangedNotification(ProfileConnection& connection) = 0;
};

// The device-management connection: whether a passcode is set ("passcode": {"set": bool} in the profile) and
// locking the watch. Observers are held weakly.
class ProfileConnection : public std::enable_shared_from_this<ProfileConnection> {
public:
    static std::shared_ptr<ProfileConnection> sharedConnection();
    static void resetSharedForTesting();
    static std::shared_ptr<ProfileConnection> fromProfile(const core::DeviceProfile& profile, core::ErrorPtr* error);

    bool isPasscodeSet() const;
    void addObserver(const std::shared_ptr<ProfileConnectionObserver>& observer);
    void removeObserver(const ProfileConnectionObserver* observer);
    size_t observerCount() const;

    // Locks the watch now (the wearer must enter the passcode to use it again).
    void lockDeviceImmediately(bool immediately);
    bool isDeviceLocked() const;
    unsigned lockCount() const;

    // The simulated watch: the wearer sets or removes the passcode (observers hear it), or unlocks the watch.
    void setPasscodeSet(bool set);
    void unlockDevice();

private:
    mutable std::mutex m_mutex;
    bool m_passcodeSet = false;
    bool m_locked = false;
    unsigned m_lockCount = 0;
    std::vector<std::weak_ptr<ProfileConnectionObserver>> m_observers;
};
