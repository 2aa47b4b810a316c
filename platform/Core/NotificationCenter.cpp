/*
 * Keeps observer tokens in a list guarded by a mutex and delivers each post to those that match. A
 * post copies the matching tokens under the lock and calls the handlers after releasing it, so a
 * handler may add or remove observers or post again without deadlock. The atomic removed flag in
 * the token links removal to deliveries already under way, which test it just before the call.
 */
#include <Core/NotificationCenter.h>

#include <Core/DispatchQueue.h>
#include <algorithm>

namespace core {

std::string NotificationCenter::Token::description() const
{
    return "<observer " + (m_name.empty() ? std::string("(any name)") : m_name) + ">";
}

std::shared_ptr<NotificationCenter> NotificationCenter::defaultCenter()
{
    // The pointer is allocated and never freed, so the center can still be used while other
    // statics are destroyed at exit.
    static auto* center = new std::shared_ptr<NotificationCenter>(create());
    return *center;
}

std::shared_ptr<NotificationCenter> NotificationCenter::create() { return std::make_shared<NotificationCenter>(); }

std::shared_ptr<NotificationCenter::Token> NotificationCenter::addObserver(std::string name,
                                                                           const std::shared_ptr<Object>& object,
                                                                           std::shared_ptr<DispatchQueue> queue,
                                                                           Handler handler)
{
    auto token = std::make_shared<Token>();
    token->m_name = std::move(name);
    token->m_object = object;
    // Kept apart from the weak pointer, which looks expired both when no object was given and when
    // the object has died. Without the flag these two cases could not be told apart.
    token->m_anyObject = !object;
    token->m_queue = std::move(queue);
    token->m_handler = std::move(handler);
    // The token is complete before it enters the list, and afterwards only its removed flag
    // changes. That is why post can read the queue and the handler without the lock.
    std::lock_guard lock(m_mutex);
    m_observers.push_back(token);
    return token;
}

void NotificationCenter::removeObserver(const std::shared_ptr<Token>& token)
{
    if (!token)
        return;
    // Set before the list is touched, so that a post which has already copied this token skips it.
    token->m_removed = true;
    // Declared ahead of the lock guard because locals are destroyed in reverse order: the mutex is
    // released first, then this reference.
    std::shared_ptr<Token> keep;   // the handler's captures are destroyed outside the lock
    std::lock_guard lock(m_mutex);
    auto it = std::find(m_observers.begin(), m_observers.end(), token);
    if (it != m_observers.end()) {
        keep = std::move(*it);
        m_observers.erase(it);
    }
}

bool NotificationCenter::matches(const Token& token, const Notification& notification)
{
    if (!token.m_name.empty() && token.m_name != notification.name)
        return false;
    if (token.m_anyObject)
        return true;
    // The very same object: compare ownership, so a new object at a dead one's address does not match.
    std::weak_ptr<Object> posted = notification.object;
    // Two pointers share an owner when neither orders before the other. A post without an object
    // is turned away first.
    return notification.object && !token.m_object.expired() && !token.m_object.owner_before(posted)
        && !posted.owner_before(token.m_object);
}

void NotificationCenter::post(std::string name, std::shared_ptr<Object> object, Dictionary userInfo)
{
    post(Notification{std::move(name), std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::shared_ptr<Token>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (auto& token : m_observers)
            if (matches(*token, notification))
                targets.push_back(token);
    }
    for (auto& token : targets) {
        // A handler called earlier in this loop, or another thread, may have removed the token
        // since the list was copied.
        if (token->isRemoved())
            continue;
        if (!token->m_queue) {
            token->m_handler(notification);
            continue;
        }
        // Both captures are copies, because the block can run after post has returned. Until then
        // they keep the handler and the posted object alive.
        token->m_queue->async([token, notification] {
            if (!token->isRemoved())
                token->m_handler(notification);
        });
    }
}

size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_observers.size();
}

}
