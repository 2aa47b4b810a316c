// platform/System/NotifyService.h
#pragma once
#include <Core/DispatchQueue.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace sys {

class SystemChannel;

// One delivery of a system-wide notification: the name, the registration it is for, who posted it (as the
// system server saw the poster's socket; in-process: this process) and the name's state when it was posted.
struct NotifyPost {
    std::string name;
    int token = 0;
    pid_t pid = 0;
    uid_t uid = 0;
    uint64_t state = 0;
};

// System-wide notifications by name, shared by every process of the watch through the system server:
//
//     int token = 0;
//     notify->registerDispatch("com.tamber.Transito.terminate", &token, core::DispatchQueue::main(),
//                              [](const sys::NotifyPost& post) { ... });
//     notify->post("com.tamber.Transito.terminate");
//     notify->cancel(token);
//
// Each post reaches every registration of its name once, asynchronously on the registrant's queue; a
// registration cancelled before its delivery runs gets nothing. Each name has a 64-bit state, 0 until set.
class NotifyService : public std::enable_shared_from_this<NotifyService> {
public:
    enum Status : uint32_t {
        kStatusOK = 0,
        kStatusInvalidName = 1,
        kStatusInvalidToken = 2,
        kStatusInvalidRequest = 3,   // no handler or no queue
        kStatusFailed = 1000000,     // the system server cannot be reached
    };
    static constexpr size_t kMaxNameBytes = 1024;

    using Handler = std::function<void(const NotifyPost&)>;

    static std::shared_ptr<NotifyService> shared();
    static void setShared(std::shared_ptr<NotifyService> service);   // test seam; empty = made again
    static std::shared_ptr<NotifyService> create(std::shared_ptr<SystemChannel> channel);

    uint32_t registerDispatch(const std::string& name, int* token, std::shared_ptr<core::DispatchQueue> queue,
                              Handler handler);
    uint32_t cancel(int token);
    bool isValidToken(int token) const;
    uint32_t post(const std::string& name);
    // Returns once the server holds the state, so that a read from any process right after sees it.
    uint32_t setState(const std::string& name, uint64_t state);
    uint32_t getState(const std::string& name, uint64_t* state);

    explicit NotifyService(std::shared_ptr<SystemChannel> channel);

private:
    struct Registration {
        std::string name;
        std::shared_ptr<core::DispatchQueue> queue;
        Handler handler;
    };
    void deliver(const NotifyPost& post);
    static bool isValidName(const std::string& name);

    std::shared_ptr<SystemChannel> m_channel;
    mutable std::mutex m_mutex;
    std::map<int, std::shared_ptr<const Registration>> m_registrations;
    int m_nextToken = 1;
};

}
