/*
 * Registers for system-wide notifications by name, posts them, and reads or writes the state of a
 * name, all through the system channel. A token ties the local registration (queue and handler) to
 * the server's. Pushes enter through the handler that create installs and go by deliver to the
 * registrant's queue, where the registration is checked again before its handler runs. m_mutex
 * guards the registrations and the token counter.
 */
#include <System/NotifyService.h>

#include <System/SharedSlot.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>

namespace sys {

namespace {
SharedSlot<NotifyService>& slot()
{
    // Never freed, so the slot outlives other statics that may still use it at exit.
    static SharedSlot<NotifyService>& shared = *new SharedSlot<NotifyService>([] { return NotifyService::create(SystemChannel::shared()); });
    return shared;
}
}

std::shared_ptr<NotifyService> NotifyService::shared()
{
    return slot().get();
}

void NotifyService::setShared(std::shared_ptr<NotifyService> service)
{
    slot().set(std::move(service));
}

std::shared_ptr<NotifyService> NotifyService::create(std::shared_ptr<SystemChannel> channel)
{
    auto service = std::make_shared<NotifyService>(channel);
    std::weak_ptr<NotifyService> weak = service;
    // Only services made here receive deliveries. The weak capture avoids a cycle, as the service
    // owns the channel that stores this handler.
    channel->setPushHandler(op::kNotifyDeliver, [weak](const core::Array& a, const SystemChannel::Answer&) {
        auto self = weak.lock();
        // By position: token, name, pid, uid, state. A delivery that does not fit is dropped.
        if (!self || a.size() < 5 || !a[0].isInteger() || !a[1].isString() || !a[2].isInteger() ||
            !a[3].isInteger() || !a[4].isInteger())
            return;
        self->deliver({*a[1].ifString(), static_cast<int>(a[0].integerValue()), static_cast<pid_t>(a[2].integerValue()),
                       static_cast<uid_t>(a[3].integerValue()), static_cast<uint64_t>(a[4].integerValue())});
    }, /*quick*/ true);
    return service;
}

NotifyService::NotifyService(std::shared_ptr<SystemChannel> channel) : m_channel(std::move(channel)) {}

bool NotifyService::isValidName(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxNameBytes;
}

uint32_t NotifyService::registerDispatch(const std::string& name, int* token,
                                         std::shared_ptr<core::DispatchQueue> queue, Handler handler)
{
    if (!isValidName(name))
        return kStatusInvalidName;
    if (!token || !queue || !handler)
        return kStatusInvalidRequest;
    int t;
    {
        std::lock_guard lock(m_mutex);
        // Tokens count up from 1, so 0 is never handed out and can stand for no registration.
        t = m_nextToken++;
        // Stored before the server is told, so a delivery that comes before sendAndWait returns
        // finds its registration.
        m_registrations[t] = std::make_shared<const Registration>(Registration{name, std::move(queue), std::move(handler)});
    }
    // On failure the registration is taken back and the caller's token is left unchanged.
    if (!m_channel->sendAndWait(op::kNotifyRegister, {t, name})) {
        std::lock_guard lock(m_mutex);
        m_registrations.erase(t);
        return kStatusFailed;
    }
    *token = t;
    return kStatusOK;
}

uint32_t NotifyService::cancel(int token)
{
    {
        std::lock_guard lock(m_mutex);
        // Erased locally first, which already stops deliveries under way; a second cancel gets
        // kStatusInvalidToken and sends nothing.
        if (!m_registrations.erase(token))
            return kStatusInvalidToken;
    }
    m_channel->send(op::kNotifyCancel, {token});
    return kStatusOK;
}

bool NotifyService::isValidToken(int token) const
{
    std::lock_guard lock(m_mutex);
    return m_registrations.contains(token);
}

uint32_t NotifyService::post(const std::string& name)
{
    if (!isValidName(name))
        return kStatusInvalidName;
    return m_channel->send(op::kNotifyPost, {name}) ? kStatusOK : kStatusFailed;
}

uint32_t NotifyService::setState(const std::string& name, uint64_t state)
{
    if (!isValidName(name))
        return kStatusInvalidName;
    // The state travels as a signed integer with the same bits: a state with all 64 bits set goes
    // out as -1, and getState casts it back to the original.
    return m_channel->sendAndWait(op::kNotifySetState, {name, static_cast<int64_t>(state)}) ? kStatusOK : kStatusFailed;
}

uint32_t NotifyService::getState(const std::string& name, uint64_t* state)
{
    if (!isValidName(name))
        return kStatusInvalidName;
    if (!state)
        return kStatusInvalidRequest;
    auto reply = m_channel->requestAndWait(op::kNotifyGetState, {name});
    // A failed read leaves the caller's state as it was.
    if (!reply || reply->empty() || !(*reply)[0].isInteger())
        return kStatusFailed;
    *state = static_cast<uint64_t>((*reply)[0].integerValue());
    return kStatusOK;
}

void NotifyService::deliver(const NotifyPost& post)
{
    std::shared_ptr<const Registration> registration;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_registrations.find(post.token);
        if (it == m_registrations.end())
            return;
        // The shared pointer keeps the queue and handler alive after the lock is released, even if
        // cancel erases the entry meanwhile.
        registration = it->second;
    }
    std::weak_ptr<NotifyService> weak = weak_from_this();
    registration->queue->async([weak, registration, post] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            // Cancelled (or replaced) while the block waited: nothing is delivered.
            std::lock_guard lock(self->m_mutex);
            auto it = self->m_registrations.find(post.token);
            if (it == self->m_registrations.end() || it->second != registration)
                return;
        }
        // Runs without the lock, so a handler can cancel its own token or register again.
        registration->handler(post);
    });
}

}
