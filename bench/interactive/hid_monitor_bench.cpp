// bench/interactive/hid_monitor_bench.cpp
// 100,000 sensor events through the shared HID event monitor (the HID event service, the monitor's client and
// queue, the delegate), against the bare cost of handing 100,000 blocks to a serial queue. Reports both times
// and their ratio.
#include <Core/DispatchQueue.h>
#include <Core/Semaphore.h>
#include <Hardware/HIDEventSystem.h>
#include <Testery/Common/DAHIDEventMonitor.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <bench/support/BenchTiming.h>

namespace {

// Both the number sent and the number that triggers the signal. If fewer arrived than the counter
// expects, the wait would never end.
constexpr int kEvents = 100000;

// Receives the events on both sides of the comparison, so the cost of counting is the same in
// each.
class Counter : public DAHIDEventMonitorDelegate {
public:
    std::atomic<int> seen{0};
    std::shared_ptr<core::Semaphore> done = core::Semaphore::create();
    void handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>&) override
    {
        // The atomic increment gives each call its own number, so exactly one call sees kEvents
        // and signals once, whichever threads the calls come from.
        if (++seen == kEvents)
            done->signal();
    }
};

}

static void BM_EventsThroughTheMonitorVersusAQueueHop(benchmark::State& state)
{
    auto system = hw::HIDEventSystem::create();
    system->addService(hw::HIDService::create({{"PrimaryUsagePage", 0xFF00}, {"PrimaryUsage", 3}}, 20));
    hw::HIDEventSystem::setShared(system);
    auto monitor = DAHIDEventMonitor::sharedInstance();
    // One event is reused for every dispatch, which keeps its creation out of both times.
    auto event = hw::HIDEvent::create(hw::kHIDEventTypeAccelerometer, {0, -1, 0});
    double monitorSeconds = 0, queueSeconds = 0;
    for (auto _ : state) {
        // A new counter per iteration starts from zero; a reused one would already be past kEvents
        // and never signal again.
        auto counter = std::make_shared<Counter>();
        monitor->setDelegate(counter);
        monitor->startMonitoringWithHIDEvents({DAHIDEventMonitor::kAccelerometer});
        // The wait is inside the timed work, so the time runs until the last event is handled, not
        // just sent.
        monitorSeconds += benchSeconds([&] {
            for (int i = 0; i < kEvents; ++i)
                system->dispatchEvent(20, event);
            counter->done->wait();
        });
        // Stopped before the queue is measured, so that the monitor takes no part in the second
        // time.
        monitor->stopMonitoring();

        auto queue = core::DispatchQueue::create("bench.hop");
        auto hops = std::make_shared<Counter>();
        queueSeconds += benchSeconds([&] {
            for (int i = 0; i < kEvents; ++i)
                queue->async([hops, event] { hops->handleHIDEvent(event); });
            hops->done->wait();
        });
    }
    double n = static_cast<double>(state.iterations());
    state.counters["monitor_ms"] = monitorSeconds / n * 1000;
    state.counters["queue_hop_ms"] = queueSeconds / n * 1000;
    // Both sums cover the same iterations, so their ratio equals the ratio of the averages.
    state.counters["ratio"] = monitorSeconds / queueSeconds;
    hw::HIDEventSystem::setShared({});
}
// The library's own time spans both sides and their set-up; the counters hold the separate
// figures.
BENCHMARK(BM_EventsThroughTheMonitorVersusAQueueHop)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
