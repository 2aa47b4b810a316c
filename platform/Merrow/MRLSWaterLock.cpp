/*
 * Keeps one locked flag and a list of clients for the whole process, both under one mutex. A
 * change made through lock or wearerUnlocks goes to setLocked, which updates the flag, collects
 * the living clients and has each one tell its delegate, directly or through its queue.
 */
#include <Merrow/MRLSWaterLock.h>

#include <Core/DispatchQueue.h>
#include <algorithm>
#include <mutex>
#include <vector>

namespace {
struct State {
    std::mutex mutex;
    bool locked = false;
    // Weak, so being listed does not keep a client alive.
    std::vector<std::weak_ptr<MRLSWaterLock>> clients;
};
State& state()
{
    static State s;
    return s;
}
}

std::shared_ptr<MRLSWaterLock> MRLSWaterLock::create(std::string identifier,
                                                     std::weak_ptr<MRLSWaterLockDelegate> delegate,
                                                     std::shared_ptr<core::DispatchQueue> callbackQueue)
{
    auto client = std::make_shared<MRLSWaterLock>(std::move(identifier), std::move(delegate), std::move(callbackQueue));
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.clients.push_back(client);
    return client;
}

MRLSWaterLock::MRLSWaterLock(std::string identifier, std::weak_ptr<MRLSWaterLockDelegate> delegate,
                             std::shared_ptr<core::DispatchQueue> queue)
    : m_identifier(std::move(identifier)), m_delegate(std::move(delegate)), m_queue(std::move(queue))
{
}

MRLSWaterLock::~MRLSWaterLock()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // By the time the destructor runs, this client's own weak pointer has expired, so the sweep
    // removes its entry too.
    std::erase_if(s.clients, [](const auto& w) { return w.expired(); });
}

bool MRLSWaterLock::isLocked() const { return isWaterLockOn(); }

bool MRLSWaterLock::isWaterLockOn()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.locked;
}

void MRLSWaterLock::lock() { setLocked(true); }

void MRLSWaterLock::wearerUnlocks() { setLocked(false); }

void MRLSWaterLock::resetForTesting()
{
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Clears the flag without telling anyone; the clients stay listed.
    s.locked = false;
}

void MRLSWaterLock::setLocked(bool locked)
{
    // Declared outside the locked block so that clients are told, and these references released,
    // after the mutex is free. A delegate may call isLocked, and a client whose last reference is
    // dropped here takes the same mutex in its destructor.
    std::vector<std::shared_ptr<MRLSWaterLock>> clients;
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (s.locked == locked)
            return;
        s.locked = locked;
        for (auto& w : s.clients)
            if (auto c = w.lock())
                clients.push_back(std::move(c));
    }
    for (auto& c : clients)
        c->tell();
}

void MRLSWaterLock::tell()
{
    // A queued callback does not keep the client alive; if the client or its delegate is gone by
    // then, nothing is delivered.
    std::weak_ptr<MRLSWaterLock> weak = weak_from_this();
    auto deliver = [weak] {
        auto self = weak.lock();
        if (!self)
            return;
        if (auto d = self->m_delegate.lock())
            d->waterLockDidChange(*self);
    };
    if (m_queue)
        m_queue->async(deliver);
    else
        deliver();
}
