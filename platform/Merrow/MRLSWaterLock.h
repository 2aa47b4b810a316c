// platform/Merrow/MRLSWaterLock.h
#pragma once
#include <memory>
#include <string>

namespace core {
class DispatchQueue;
}

class MRLSWaterLock;

class MRLSWaterLockDelegate {
public:
    virtual ~MRLSWaterLockDelegate() = default;
    virtual void waterLockDidChange(MRLSWaterLock& waterLock) = 0;
};

// A client of the shell's water lock: with the lock on, the touch screen ignores touches until the wearer
// turns the crown to clear the water. The lock is one state of the watch shared by every client; each client
// hears its changes through its delegate (held weakly) on its callback queue (none: on the changing thread).
class MRLSWaterLock : public std::enable_shared_from_this<MRLSWaterLock> {
public:
    static std::shared_ptr<MRLSWaterLock> create(std::string identifier, std::weak_ptr<MRLSWaterLockDelegate> delegate,
                                                 std::shared_ptr<core::DispatchQueue> callbackQueue);
    ~MRLSWaterLock();

    const std::string& identifier() const { return m_identifier; }
    bool isLocked() const;
    void lock();
    // The wearer cleared the water (the simulated wearer and tests).
    static void wearerUnlocks();
    static bool isWaterLockOn();
    static void resetForTesting();

    MRLSWaterLock(std::string identifier, std::weak_ptr<MRLSWaterLockDelegate> delegate,
                  std::shared_ptr<core::DispatchQueue> queue);

private:
    static void setLocked(bool locked);
    void tell();

    std::string m_identifier;
    std::weak_ptr<MRLSWaterLockDelegate> m_delegate;
    std::shared_ptr<core::DispatchQueue> m_queue;
};
