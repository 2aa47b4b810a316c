#include <Core/Semaphore.h>
#include <Vexbase/VBHardwareButtonEventMonitor.h>
#include <Vexbase/VBHardwareButtonSource.h>

#include <gtest/gtest.h>
#include <mutex>

namespace {

// What one monitor's targets received, in order.
struct Received {
    std::mutex mutex;
    std::vector<std::pair<std::string, uint64_t>> events;
    void add(const std::string& who, uint64_t e)
    {
        std::lock_guard lock(mutex);
        events.emplace_back(who, e);
    }
    std::vector<std::pair<std::string, uint64_t>> get()
    {
        std::lock_guard lock(mutex);
        return events;
    }
};

std::shared_ptr<VBHardwareButtonEventMonitor> started(int priority)
{
    auto monitor = VBHardwareButtonEventMonitor::create();
    auto ready = core::Semaphore::create();
    monitor->startWithPriority(priority, [ready] { ready->signal(); });
    ready->wait();
    return monitor;
}

void drain(const std::shared_ptr<VBHardwareButtonEventMonitor>& monitor) { monitor->queue()->sync([] {}); }

}

TEST(VBHardwareButtonEventMonitor, HigherPriorityComesFirstAndCanKeepEventsFromTheOthers)
{
    VBHardwareButtonSource::resetShared();
    auto owner = std::make_shared<int>(0);
    Received received;
    auto app = started(26);
    app->addTarget(owner, [&](uint64_t e) { received.add("app", e); }, VBHardwareButtonEventMonitor::kAllEvents, false);
    auto test = started(200);
    test->addTarget(owner, [&](uint64_t e) { received.add("test", e); }, 0x3000, false);   // Side only
    auto observer = started(300);
    observer->addTarget(owner, [&](uint64_t e) { received.add("observer", e); }, 0x1000, true);

    struct Case {
        uint64_t event;
        bool kept;
    };
    const Case cases[] = {{0x1000, true}, {0x2000, true}, {0x1, true}, {0x20, true}};
    for (const auto& c : cases)
        EXPECT_EQ(VBHardwareButtonSource::shared()->dispatch(c.event), c.kept) << c.event;
    for (const auto& m : {app, test, observer})
        drain(m);
    // Each monitor's actions run on its own queue: compare what each one got.
    auto of = [&](const std::string& who) {
        std::vector<uint64_t> got;
        for (const auto& [name, e] : received.get())
            if (name == who)
                got.push_back(e);
        return got;
    };
    EXPECT_EQ(of("observer"), std::vector<uint64_t>{0x1000}) << "it passes Side presses on";
    EXPECT_EQ(of("test"), (std::vector<uint64_t>{0x1000, 0x2000})) << "it keeps Side from the app";
    EXPECT_EQ(of("app"), (std::vector<uint64_t>{0x1, 0x20}));

    auto stopped = core::Semaphore::create();
    test->stopWithCompletion([stopped] { stopped->signal(); });
    stopped->wait();
    VBHardwareButtonSource::shared()->dispatch(0x2000);
    drain(app);
    EXPECT_EQ(received.get().back(), (std::pair<std::string, uint64_t>{"app", 0x2000})) << "stopped: the app gets it";

    owner.reset();
    EXPECT_FALSE(VBHardwareButtonSource::shared()->dispatch(0x1)) << "targets that are gone take nothing";
    app->stopWithCompletion();
    observer->stopWithCompletion();
    EXPECT_EQ(VBHardwareButtonSource::shared()->monitorCount(), 0u);
}
