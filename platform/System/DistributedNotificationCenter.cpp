/*
 * Registers observers with the system server and runs their handlers when the server pushes a
 * notification back. Name and object are only passed on: a delivery names an observer by id, and
 * that id is also the key of the local entry with its queue and handler. A push enters through the
 * handler that create installs, goes to deliver, and from there to the observer's queue. m_mutex
 * guards the entries and the id counter, and is held neither during channel calls nor while a
 * handler runs.
 */
#include <System/DistributedNotificationCenter.h>

#include <System/SharedSlot.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>

namespace sys {

namespace {
SharedSlot<DistributedNotificationCenter>& slot()
{
    // Allocated once and never freed, so code that runs during static destruction can still use
    // the slot.
    static SharedSlot<DistributedNotificationCenter>& shared = *new SharedSlot<DistributedNotificationCenter>(
        [] { return DistributedNotificationCenter::create(SystemChannel::shared()); });
    return shared;
}
}

std::shared_ptr<DistributedNotificationCenter> DistributedNotificationCenter::shared()
{
    return slot().get();
}

void DistributedNotificationCenter::setShared(std::shared_ptr<DistributedNotificationCenter> center)
{
    slot().set(std::move(center));
}

std::shared_ptr<DistributedNotificationCenter> DistributedNotificationCenter::create(std::shared_ptr<SystemChannel> channel)
{
    // The constructor alone installs no push handler, so a center has to come from here to receive
    // anything. The handler holds the center weakly: the center owns the channel, and a strong
    // capture kept in the channel would close a cycle.
    auto center = std::make_shared<DistributedNotificationCenter>(channel);
    std::weak_ptr<DistributedNotificationCenter> weak = center;
    channel->setPushHandler(op::kDistributedDeliver, [weak](const core::Array& a, const SystemChannel::Answer&) {
        auto self = weak.lock();
        // By position: id, name, object, user info, pid, uid. A delivery that is short or has a
        // wrong type is dropped whole; elements after the sixth are ignored.
        if (!self || a.size() < 6 || !a[0].isInteger() || !a[1].isString() || !a[2].isString() ||
            !a[3].isDictionary() || !a[4].isInteger() || !a[5].isInteger())
            return;
        self->deliver(a[0].integerValue(), {*a[1].ifString(), *a[2].ifString(), *a[3].ifDictionary(),
                                            static_cast<pid_t>(a[4].integerValue()),
                                            static_cast<uid_t>(a[5].integerValue())});
    }, /*quick*/ true);
    return center;
}

DistributedNotificationCenter::DistributedNotificationCenter(std::shared_ptr<SystemChannel> channel)
    : m_channel(std::move(channel))
{
}

DistributedNotificationCenter::Observer::~Observer()
{
    // The id is 0 after removeObserver, so an observer removed by hand is not removed again here.
    if (auto center = m_center.lock(); center && m_id)
        center->remove(m_id);
}

std::string DistributedNotificationCenter::Observer::description() const
{
    return "<distributed observer " + (m_name.empty() ? std::string("(any)") : m_name) + (m_id ? ">" : " removed>");
}

std::shared_ptr<DistributedNotificationCenter::Observer>
DistributedNotificationCenter::addObserver(const std::string& name, std::optional<std::string> object,
                                           std::shared_ptr<core::DispatchQueue> queue, Handler handler)
{
    if (name.size() > kMaxNameBytes || !queue || !handler)
        return nullptr;
    int64_t id;
    {
        std::lock_guard lock(m_mutex);
        // The entry goes in before the server hears of the id, since a delivery may come before
        // sendAndWait returns and deliver drops ids it does not know.
        id = m_next++;
        m_entries[id] = std::make_shared<const Entry>(Entry{std::move(queue), std::move(handler)});
    }
    // An absent object travels as an empty value, which keeps it apart from the object "".
    core::Value objectValue = object ? core::Value(*object) : core::Value();
    if (!m_channel->sendAndWait(op::kDistributedObserve, {id, name, objectValue})) {
        std::lock_guard lock(m_mutex);
        m_entries.erase(id);
        return nullptr;
    }
    auto observer = std::make_shared<Observer>();
    observer->m_center = weak_from_this();
    observer->m_name = name;
    observer->m_id = id;
    return observer;
}

void DistributedNotificationCenter::removeObserver(const std::shared_ptr<Observer>& observer)
{
    if (!observer || !observer->m_id)
        return;
    remove(observer->m_id);
    observer->m_id = 0;
}

void DistributedNotificationCenter::remove(int64_t id)
{
    {
        std::lock_guard lock(m_mutex);
        // Only the call that really erases the entry tells the server; a repeated removal ends
        // here.
        if (!m_entries.erase(id))
            return;
    }
    m_channel->send(op::kDistributedRemove, {id});
}

bool DistributedNotificationCenter::post(const std::string& name, const std::string& object,
                                         const core::Dictionary& userInfo)
{
    // The empty name means every name to an observer, so it cannot be posted.
    if (name.empty() || name.size() > kMaxNameBytes)
        return false;
    return m_channel->send(op::kDistributedPost, {name, object, userInfo});
}

void DistributedNotificationCenter::deliver(int64_t id, DistributedNotification notification)
{
    std::shared_ptr<const Entry> entry;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(id);
        if (it == m_entries.end())
            return;
        entry = it->second;
    }
    std::weak_ptr<DistributedNotificationCenter> weak = weak_from_this();
    entry->queue->async([weak, id, entry, notification = std::move(notification)] {
        auto self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            // Looked up again on the queue, because the observer may have been removed while the
            // block waited. The lock ends before the handler is called, so a handler may add or
            // remove observers itself.
            auto it = self->m_entries.find(id);
            if (it == self->m_entries.end() || it->second != entry)
                return;
        }
        entry->handler(notification);
    });
}

}
