/*
 * Drives the shared monitor against a simulated HID system and a virtual clock. DAHIDTestWatch
 * supplies the services and sends events, time.advance lets them be delivered, and a recorder set
 * as delegate counts what arrived. The tests cover the table, failing starts, property writes, the
 * matching of services, restart after a stop and the queue of delivery. Failures are told apart by
 * their log messages, since a start answers only true or false.
 */
#include <Core/Log.h>
#include <Core/VirtualClock.h>
#include <Testery/Common/DAHIDEventMonitor.h>
#include <Testery/Common/testing/DAHIDTestWatch.h>
#include <gtest/gtest.h>

namespace {

// The monitor is the process-wide instance, so its state carries over from one test to the next.
// It holds its delegate weakly; the fixture's own pointer keeps the recorder alive.
struct MonitorFixture : ::testing::Test {
    core::VirtualTime time;
    core::LogCapture logs;
    std::shared_ptr<DAHIDEventMonitor> monitor = DAHIDEventMonitor::sharedInstance();
    std::shared_ptr<DAHIDEventRecorder> recorder = std::make_shared<DAHIDEventRecorder>();
};

}

TEST_F(MonitorFixture, TheTableNamesSevenKindsInIndexOrder)
{
    auto table = monitor->HIDEvents();
    ASSERT_EQ(table.size(), 7u);
    // Columns are usage page, usage and 1 for an entry that needs a service. The order is fixed
    // because callers name entries by index.
    const int64_t expected[7][3] = {{0xFF00, 3, 1}, {0xFF00, 9, 1}, {0x0D, 4, 0}, {0xFF0B, 1, 0},
                                    {0xFF00, 10, 1}, {0x20, 0x31, 1}, {0xFF00, 4, 1}};
    for (size_t i = 0; i < 7; ++i) {
        const auto& entry = *table[i].ifDictionary();
        EXPECT_EQ(entry.find("usagePage")->integerValue(), expected[i][0]) << i;
        EXPECT_EQ(entry.find("usage")->integerValue(), expected[i][1]) << i;
        EXPECT_EQ(entry.find("needServiceClient")->boolValue(), expected[i][2] == 1) << i;
    }
}

TEST_F(MonitorFixture, FailedStartsLogWhyAndLeaveTheMonitorIdle)
{
    struct Case {
        const char* what;
        std::set<int64_t> events;
        bool acceptsClients;
        bool withAccelerometer;
        std::vector<std::string> messages;
    };
    // The cases fail at successive steps: opening the client, checking the indexes, looking up a
    // service. `messages` lists what must appear, not everything: the negative index also logs the
    // set-up message.
    const Case cases[] = {
        {"no client", {3}, false, true, {"[ERROR] - Could not open HID system."}},
        {"index 7", {0, 7}, true, true, {"[ERROR] - Invalid HID Event", "[ERROR] - Could not set up system client."}},
        {"negative index", {-1}, true, true, {"[ERROR] - Invalid HID Event"}},
        {"empty set", {}, true, true, {"[ERROR] - Could not set up system client."}},
        {"no service", {0, 1}, true, false,
         {"[ERROR] - Service client could not be found.", "[ERROR] - Could not find plugin."}},
    };
    for (const auto& c : cases) {
        auto services = DAHIDTestWatch::allServices();
        // Relies on the accelerometer coming first in allServices(). Entry 0 then fails its
        // lookup, and entry 1 is not looked up at all.
        if (!c.withAccelerometer)
            services.erase(services.begin());
        DAHIDTestWatch watch(services);
        watch.system()->setAcceptsClients(c.acceptsClients);
        logs.clear();
        EXPECT_FALSE(monitor->startMonitoringWithHIDEvents(c.events)) << c.what;
        EXPECT_FALSE(monitor->currentlyMonitoring()) << c.what;
        for (const auto& message : c.messages)
            EXPECT_TRUE(logs.contains(message)) << c.what << ": " << message;
        for (uint64_t i = 0; i < DAHIDEventMonitor::kEntryCount; ++i)
            EXPECT_EQ(monitor->serviceClientForHIDEvent(i), nullptr) << c.what;
        // The delegate is set after the failed start, so a client left scheduled would show up as
        // a recorded event.
        monitor->setDelegate(recorder);
        watch.scroll(1);
        watch.send(DAHIDTestWatch::kGyroscope, hw::kHIDEventTypeGyro, {1, 2, 3});
        time.advance(0.01);
        EXPECT_EQ(recorder->count(), 0u) << c.what << ": nothing may stay scheduled";
    }
    // After the second needing entry failed, the first one's found service is dropped too.
    DAHIDTestWatch gyroMissing({DAHIDTestWatch::service(0xFF00, 3, 20)});
    logs.clear();
    // Entry 0 is found and recorded, 1 fails, 6 is no longer looked up; the undo must then clear
    // 0.
    EXPECT_FALSE(monitor->startMonitoringWithHIDEvents({0, 1, 6}));
    EXPECT_EQ(monitor->serviceClientForHIDEvent(0), nullptr);
    size_t plugins = 0;
    for (const auto& text : logs.texts())
        plugins += text.find("Could not find plugin.") != std::string::npos;
    EXPECT_EQ(plugins, 2u) << "the gyroscope's failure and the ambient light entry after it";
}

TEST_F(MonitorFixture, TheCrownNeedsNoServiceAndTakesNoProperty)
{
    DAHIDTestWatch watch;
    monitor->setDelegate(recorder);
    // False whether or not an earlier test left a queue behind: without one the call ends at once,
    // with one it finds no service for the crown.
    EXPECT_FALSE(monitor->serviceClientSetPropertyValue(int64_t{1000}, "ReportInterval", 3)) << "before any start";
    ASSERT_TRUE(monitor->startMonitoringWithHIDEvents({3}));
    EXPECT_EQ(monitor->serviceClientForHIDEvent(3), nullptr);
    // Cleared so that the message checked next can only come from the following call.
    logs.clear();
    EXPECT_FALSE(monitor->serviceClientSetPropertyValue(int64_t{1000}, "ReportInterval", 3));
    EXPECT_TRUE(logs.contains("[ERROR] - Service client does not exist."));
    // Index 9 is beyond the seven entries and is refused before the queue is used.
    EXPECT_FALSE(monitor->serviceClientSetPropertyValue(int64_t{1000}, "ReportInterval", 9));
    watch.scroll(4);
    watch.send(DAHIDTestWatch::kAccelerometer, hw::kHIDEventTypeAccelerometer, {0, 0, 1});   // not matched
    time.advance(0.01);
    // Two events were sent and one may arrive. ASSERT, because the next line indexes the first
    // event.
    ASSERT_EQ(recorder->count(), 1u);
    EXPECT_EQ(recorder->events()[0]->floatValue(hw::hidEventField(6, 1)), 4);
}

TEST_F(MonitorFixture, ServicesAreMatchedOnPageAndUsageAndTheLastWins)
{
    auto services = DAHIDTestWatch::allServices();
    services.push_back(DAHIDTestWatch::service(0xFF00, 4, 23));   // a second ambient light sensor
    DAHIDTestWatch watch(services);
    // Entry 2 shares usage 4 with entry 6 but has another page, and it needs no service, so none
    // is recorded for it.
    ASSERT_TRUE(monitor->startMonitoringWithHIDEvents({2, 6}));
    ASSERT_NE(monitor->serviceClientForHIDEvent(6), nullptr);
    // Two services fit entry 6; the one with ID 23 was appended last and replaces the earlier
    // match.
    EXPECT_EQ(monitor->serviceClientForHIDEvent(6)->registryID(), 23u) << "never the touch screen's usage 4";
    EXPECT_EQ(monitor->serviceClientForHIDEvent(2), nullptr);
    EXPECT_TRUE(monitor->serviceClientSetPropertyValue(int64_t{5000}, "ReportInterval", 6));
    EXPECT_EQ(watch.system()->service(23)->property("ReportInterval"), core::Value(int64_t{5000}));
    // The service is there, so a false answer here comes from the refusal and not from a failed
    // lookup.
    watch.system()->service(23)->refuseProperty("Gain");
    EXPECT_FALSE(monitor->serviceClientSetPropertyValue(int64_t{2}, "Gain", 6));
}

TEST_F(MonitorFixture, ASecondStartChangesNothingAndStopEndsDelivery)
{
    DAHIDTestWatch watch;
    monitor->setDelegate(recorder);
    ASSERT_TRUE(monitor->startMonitoringWithHIDEvents({0}));
    auto queue = monitor->eventQueue();
    // Refused before a new client is made, so queue and matching stay those of the first start.
    EXPECT_FALSE(monitor->startMonitoringWithHIDEvents({1}));
    EXPECT_EQ(monitor->eventQueue(), queue);
    watch.send(DAHIDTestWatch::kAccelerometer, hw::kHIDEventTypeAccelerometer, {0, 0, 1});
    watch.send(DAHIDTestWatch::kGyroscope, hw::kHIDEventTypeGyro, {0, 0, 1});
    time.advance(0.01);
    EXPECT_EQ(recorder->count(), 1u) << "the first start's matching stays";

    monitor->stopMonitoring();
    EXPECT_FALSE(monitor->currentlyMonitoring());
    EXPECT_EQ(monitor->serviceClientForHIDEvent(0), nullptr);
    // The old queue still exists after the stop; the write fails because the recorded service was
    // dropped.
    EXPECT_FALSE(monitor->serviceClientSetPropertyValue(int64_t{1}, "ReportInterval", 0));
    watch.send(DAHIDTestWatch::kAccelerometer, hw::kHIDEventTypeAccelerometer, {0, 0, 1});
    time.advance(0.01);
    EXPECT_EQ(recorder->count(), 1u);

    // A new start makes a new queue and looks the services up again.
    ASSERT_TRUE(monitor->startMonitoringWithHIDEvents({0}));
    // `queue` still holds the old object, so its address cannot be reused and unequal pointers do
    // mean a new queue.
    EXPECT_NE(monitor->eventQueue(), queue);
    EXPECT_NE(monitor->serviceClientForHIDEvent(0), nullptr);
}

TEST_F(MonitorFixture, EventsGoToTheDelegateOfTheMomentOnTheMonitorsQueue)
{
    DAHIDTestWatch watch;
    ASSERT_TRUE(monitor->startMonitoringWithHIDEvents({3}));
    watch.scroll(1);   // no delegate: dropped without a message
    time.advance(0.01);
    struct OnQueue : DAHIDEventRecorder {
        // Atomic because the handler may write it on another thread than the one that checks it.
        // It starts true and a single event on a wrong queue turns it false for good.
        std::atomic<bool> onMonitorQueue{true};
        void handleHIDEvent(const std::shared_ptr<const hw::HIDEvent>& event) override
        {
            auto current = core::DispatchQueue::current();
            if (!current || current->label() != DAHIDEventMonitor::kQueueLabel)
                onMonitorQueue = false;
            DAHIDEventRecorder::handleHIDEvent(event);
        }
    };
    auto onQueue = std::make_shared<OnQueue>();
    // Set while monitoring is under way: it takes effect without a restart because the callback
    // asks for the delegate at each event.
    monitor->setDelegate(onQueue);
    for (int i = 1; i <= 5; ++i)
        watch.scroll(i);
    time.advance(0.01);
    // Five and not six: the scroll sent before a delegate was set is not kept for later.
    ASSERT_EQ(onQueue->count(), 5u);
    EXPECT_TRUE(onQueue->onMonitorQueue);
    // The values 1 to 5 must come back in the order sent, as the delivery queue is serial.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(onQueue->events()[static_cast<size_t>(i)]->floatValue(hw::hidEventField(6, 1)), i + 1);
    EXPECT_FALSE(logs.contains("[ERROR]"));
}
