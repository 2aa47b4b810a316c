// platform/System/WearerDispatch.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Value.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

class SystemChannel;

// One thing the simulated wearer does: the action ("tap", "crown", "sensor" ...) and its fields as the wearer
// script gives them (checked by the script reader; the format is documented with the scripts).
struct WearerStep {
    std::string action;
    core::Dictionary fields;
};

// How a wearer's step reaches the substitute that plays it. Each substitute registers, in its own process, a
// handler for the actions it plays (when it is first used); a step is handed to every handler of its action,
// on the handler's queue. `deliver` sends a step through the system: touches to the process in front, buttons
// and the switch down the button chain, everything else to every process (each handler takes what concerns it).
//
//     auto token = sys::WearerDispatch::shared()->addHandler("sensor", queue, [](const sys::WearerStep& step) { ... });
//
// A handler of an action that leaves lasting state (LastingSteps: "battery", "accessory") first gets the steps
// of that action the watch has already seen, then the new ones, in order: the earlier ones on the calling
// thread before addHandler returns (so the substitute being made starts where the watch stands), or on its
// queue when added from the channel's delivery thread.
class WearerDispatch : public std::enable_shared_from_this<WearerDispatch> {
public:
    using Handler = std::function<void(const WearerStep&)>;

    // Distributed notifications the wearer reacts to (see DistributedNotificationCenter):
    // a test-automation post, userInfo {"kind": "configuration" | "event", "name": ..., "info": {...}};
    static constexpr const char* kTestAutomationNotification = "com.tamber.wearer.testAutomation";
    // the visible texts of a process's screen when they change, userInfo {"texts": [...]};
    static constexpr const char* kScreenStateNotification = "com.tamber.wearer.screen";
    // a test extension began its test, userInfo {"identifier": n}.
    static constexpr const char* kTestStartedNotification = "com.tamber.wearer.testStarted";

    static std::shared_ptr<WearerDispatch> shared();
    static void setShared(std::shared_ptr<WearerDispatch> dispatch);   // test seam; empty = made again
    static std::shared_ptr<WearerDispatch> create(std::shared_ptr<SystemChannel> channel);

    uint64_t addHandler(std::string action, std::shared_ptr<core::DispatchQueue> queue, Handler handler);
    void removeHandler(uint64_t token);
    bool hasHandler(const std::string& action) const;

    // Plays a step in this process: answers how many handlers it was queued for (0: logged as not played).
    size_t dispatch(const WearerStep& step);
    // Sends a step through the system; answers how many processes it reached (a button press: 1 when sent).
    size_t deliver(const WearerStep& step);

    explicit WearerDispatch(std::shared_ptr<SystemChannel> channel);

private:
    struct Entry {
        uint64_t token;
        std::string action;
        std::shared_ptr<core::DispatchQueue> queue;
        Handler handler;
        // While the earlier steps are being fetched, new ones wait here so that they play after them.
        bool catchingUp = false;
        std::vector<WearerStep> held;
    };

    void catchUpLater(uint64_t token, const std::string& action);
    void catchUp(uint64_t token, const std::string& action, const std::optional<core::Array>& earlier, bool here);

    std::shared_ptr<SystemChannel> m_channel;
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    uint64_t m_next = 1;
};

}
