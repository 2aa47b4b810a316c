// platform/System/DistributedNotificationCenter.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

namespace sys {

class SystemChannel;

// A notification posted to every process of the watch: a name, an object (a string) and user info, with the
// poster's pid and uid as the system server saw them.
struct DistributedNotification {
    std::string name;
    std::string object;
    core::Dictionary userInfo;
    pid_t pid = 0;
    uid_t uid = 0;
};

// The distributed notification center: observers by name (empty: every name) and object (absent: any),
// delivered asynchronously on the observer's queue.
//
//     auto observer = center->addObserver("com.tamber.KeloSettings.showBuildNumber", std::nullopt, queue,
//                                         [](const sys::DistributedNotification& n) { ... });
//     center->post("com.tamber.KeloSettings.showBuildNumber", "", {});
class DistributedNotificationCenter : public std::enable_shared_from_this<DistributedNotificationCenter> {
public:
    using Handler = std::function<void(const DistributedNotification&)>;
    static constexpr size_t kMaxNameBytes = 1024;

    class Observer : public core::Object {
    public:
        ~Observer() override;
        bool isRemoved() const { return m_id == 0; }
        std::string description() const override;

    private:
        friend class DistributedNotificationCenter;
        std::weak_ptr<DistributedNotificationCenter> m_center;
        std::string m_name;
        int64_t m_id = 0;
    };

    static std::shared_ptr<DistributedNotificationCenter> shared();
    static void setShared(std::shared_ptr<DistributedNotificationCenter> center);   // test seam
    static std::shared_ptr<DistributedNotificationCenter> create(std::shared_ptr<SystemChannel> channel);

    // Empty when the system server cannot be reached (or the name is too long).
    std::shared_ptr<Observer> addObserver(const std::string& name, std::optional<std::string> object,
                                          std::shared_ptr<core::DispatchQueue> queue, Handler handler);
    void removeObserver(const std::shared_ptr<Observer>& observer);
    // Answers NO when the name is not valid or the server cannot be reached.
    bool post(const std::string& name, const std::string& object = {}, const core::Dictionary& userInfo = {});

    explicit DistributedNotificationCenter(std::shared_ptr<SystemChannel> channel);

private:
    struct Entry {
        std::shared_ptr<core::DispatchQueue> queue;
        Handler handler;
    };
    void remove(int64_t id);
    void deliver(int64_t id, DistributedNotification notification);

    std::shared_ptr<SystemChannel> m_channel;
    std::mutex m_mutex;
    std::map<int64_t, std::shared_ptr<const Entry>> m_entries;
    int64_t m_next = 1;
};

}
