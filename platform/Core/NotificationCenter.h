// platform/Core/NotificationCenter.h
#pragma once
#include <Core/Object.h>
#include <Core/Value.h>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

class DispatchQueue;

// What is posted: a name, the object that posts (or none) and user info.
struct Notification {
    std::string name;
    std::shared_ptr<Object> object;
    Dictionary userInfo;
};

// The in-process notification center. Observers match by name (empty: every name) and by object (empty: any
// object; otherwise only posts with that very object, which is held weakly: once it is gone the observer
// matches nothing). Delivery is synchronous on the poster's thread when the observer has no queue, otherwise
// an async block on its queue; observers are called in the order they were added. An observer removed before
// its call starts (also during a delivery, or while its block waits on the queue) is not called; observers
// added during a post are not called for it.
class NotificationCenter {
public:
    using Handler = std::function<void(const Notification&)>;

    // Returned by addObserver: hand it back to removeObserver. Dropping it does not remove the observer.
    class Token : public Object {
    public:
        bool isRemoved() const { return m_removed.load(); }
        std::string description() const override;

    private:
        friend class NotificationCenter;
        std::string m_name;
        std::weak_ptr<Object> m_object;
        bool m_anyObject = true;
        std::shared_ptr<DispatchQueue> m_queue;
        Handler m_handler;
        std::atomic<bool> m_removed{false};
    };

    static std::shared_ptr<NotificationCenter> defaultCenter();
    static std::shared_ptr<NotificationCenter> create();   // a private center (tests, bundles)

    std::shared_ptr<Token> addObserver(std::string name, const std::shared_ptr<Object>& object,
                                       std::shared_ptr<DispatchQueue> queue, Handler handler);
    void removeObserver(const std::shared_ptr<Token>& token);
    void post(std::string name, std::shared_ptr<Object> object = {}, Dictionary userInfo = {});
    void post(const Notification& notification);
    size_t observerCount() const;

private:
    static bool matches(const Token& token, const Notification& notification);

    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Token>> m_observers;
};

}
