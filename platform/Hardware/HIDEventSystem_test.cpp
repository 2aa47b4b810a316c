/*
 * Checks the HID event system and its clients, mostly on a fixture of five services loaded from
 * JSON, so the profile reader is covered too. The tests build their own system instead of using
 * the shared one and hand it to the client. Events arrive on a dispatch queue, so a test runs an
 * empty sync block there to let earlier blocks finish before it looks at what a Recorder
 * collected. A callback is reached only with matching, a queue and a registration all in place.
 */
#include <Core/DeviceProfile.h>
#include <Core/DispatchQueue.h>
#include <Hardware/HIDEventSystem.h>
#include <Hardware/HIDEventSystemClient.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace hw;

namespace {

// Temperature sensors (page 0xFF00, usage 5), an accelerometer, a gyroscope and the touch screen.
const char* kFixture = R"({"hid": {"services": [
  {"registryID": 11, "properties": {"PrimaryUsagePage": 65280, "PrimaryUsage": 5, "LocationID": 1413698372},
   "events": [{"type": 15, "values": [31.5]}]},
  {"registryID": 12, "properties": {"PrimaryUsagePage": 65280, "PrimaryUsage": 5, "LocationID": 17}},
  {"registryID": 20, "properties": {"PrimaryUsagePage": 65280, "PrimaryUsage": 3}},
  {"registryID": 21, "properties": {"PrimaryUsagePage": 65280, "PrimaryUsage": 9}, "refusedProperties": ["ReportInterval"]},
  {"registryID": 30, "properties": {"PrimaryUsagePage": 13, "PrimaryUsage": 4}}
]}})";

// Without an error argument a failed load fails the test; with one, the error is handed back for
// the caller to check. The system is returned in both cases.
std::shared_ptr<HIDEventSystem> load(const std::string& json, core::ErrorPtr* error = nullptr)
{
    core::ErrorPtr parseError;
    auto profile = core::DeviceProfile::fromJson(json, "devices.json", &parseError);
    EXPECT_NE(profile, nullptr);
    core::ErrorPtr loadError;
    auto system = HIDEventSystem::fromProfile(*profile, &loadError);
    if (error)
        *error = loadError;
    else
        EXPECT_EQ(loadError, nullptr) << loadError->localizedDescription();
    return system;
}

core::Dictionary usage(int page, int usage)
{
    return core::Dictionary{{"PrimaryUsagePage", page}, {"PrimaryUsage", usage}};
}

// An absent list and an empty one both give an empty vector here, so tests that care about the
// difference use has_value instead.
std::vector<uint64_t> ids(const std::optional<std::vector<std::shared_ptr<HIDService>>>& services)
{
    std::vector<uint64_t> out;
    if (services)
        for (const auto& s : *services)
            out.push_back(s->registryID());
    return out;
}

// What a callback saw, in order.
struct Recorder {
    std::mutex mutex;
    std::vector<std::pair<uint64_t, double>> events;   // sender, first value
    bool onQueue = true;
    // Has to be set before events arrive, because the callback asks it whether it is the current
    // queue.
    std::shared_ptr<core::DispatchQueue> queue;
    // The callback's answer; true stops the event from reaching callbacks registered later.
    bool filter = false;

    // The recorder travels as target, and refcon is unused. An event with no values is recorded as
    // 0.
    static bool callback(void* target, void*, const std::shared_ptr<HIDService>& sender,
                         const std::shared_ptr<const HIDEvent>& event)
    {
        auto* self = static_cast<Recorder*>(target);
        std::lock_guard lock(self->mutex);
        // Stays false once a single call has arrived off the queue.
        self->onQueue = self->onQueue && self->queue->isCurrent();
        self->events.emplace_back(sender->registryID(), event->values().empty() ? 0 : event->values()[0]);
        return self->filter;
    }
};

}

TEST(HIDEventSystem, ClientsMatchServicesByUsage)
{
    auto system = load(kFixture);
    auto client = HIDEventSystemClient::create(system, HIDClientType::Plain);
    ASSERT_NE(client, nullptr);
    EXPECT_FALSE(client->copyServices().has_value()) << "no matching, no services";

    client->setMatching(usage(0xFF00, 5));
    EXPECT_EQ(ids(client->copyServices()), (std::vector<uint64_t>{11, 12}));
    // The first dictionary matches no service, and the other two name usage page 13 before the
    // accelerometer, yet the result is 20 then 30: it follows the order of the services, not of
    // the dictionaries.
    client->setMatchingMultiple({usage(0xFF00, 4), usage(0x0D, 4), usage(0xFF00, 3)});
    EXPECT_EQ(ids(client->copyServices()), (std::vector<uint64_t>{20, 30}));
    client->setMatching(usage(0xFF00, 6));
    EXPECT_FALSE(client->copyServices().has_value()) << "nothing matches: no list";
    // Every key must match, so LocationID 17 leaves out service 11, which has the same page and
    // usage.
    client->setMatching(core::Dictionary{{"PrimaryUsagePage", 65280}, {"PrimaryUsage", 5}, {"LocationID", 17}});
    EXPECT_EQ(ids(client->copyServices()), (std::vector<uint64_t>{12}));
}

TEST(HIDEventSystem, ARefusingServiceMakesNoClients)
{
    auto system = load(R"({"hid": {"acceptsClients": false}})");
    EXPECT_EQ(HIDEventSystemClient::create(system, HIDClientType::Monitor), nullptr);
    // The flag is read at each creation, so a system that refused a client can accept one later.
    system->setAcceptsClients(true);
    EXPECT_NE(HIDEventSystemClient::create(system, HIDClientType::Monitor), nullptr);
}

TEST(HIDEventSystem, CurrentEventsAndTheirFields)
{
    auto system = load(kFixture);
    auto warm = system->service(11);
    ASSERT_NE(warm, nullptr);
    auto event = warm->copyEvent(kHIDEventTypeTemperature);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->type(), kHIDEventTypeTemperature);
    EXPECT_FLOAT_EQ(static_cast<float>(event->floatValue(hidEventField(kHIDEventTypeTemperature, 0))), 31.5f);
    // 0xF0000 shifted right by 16 is 15, the temperature type, and its index is 0, so both
    // selectors read the fixture's 31.5.
    EXPECT_EQ(event->floatValue(0xF0000), event->floatValue(hidEventField(15, 0)));
    EXPECT_EQ(event->floatValue(hidEventField(kHIDEventTypeScroll, 0)), 0) << "a field of another type";
    EXPECT_EQ(event->floatValue(hidEventField(15, 3)), 0) << "a field the event lacks";
    EXPECT_EQ(event->senderID(), 11u);
    EXPECT_EQ(system->service(12)->copyEvent(kHIDEventTypeTemperature), nullptr) << "no current event";
    EXPECT_EQ(warm->property("LocationID")->integerValue(), 1413698372);
}

TEST(HIDEventSystem, SettingServicePropertiesThroughAClient)
{
    auto system = load(kFixture);
    auto client = HIDEventSystemClient::create(system, HIDClientType::Monitor);
    // Matches the accelerometer and the gyroscope but not the touch screen, so a refusal by the
    // service and one by the client can be told apart below.
    client->setMatchingMultiple({usage(0xFF00, 3), usage(0xFF00, 9)});
    auto accel = system->service(20), gyro = system->service(21), touch = system->service(30);
    EXPECT_TRUE(client->setServiceProperty(accel, "ReportInterval", 10000));
    EXPECT_EQ(accel->property("ReportInterval")->integerValue(), 10000);
    EXPECT_FALSE(client->setServiceProperty(gyro, "ReportInterval", 10000)) << "the service refuses the key";
    EXPECT_FALSE(gyro->property("ReportInterval").has_value());
    EXPECT_FALSE(client->setServiceProperty(touch, "ReportInterval", 1)) << "not one of the client's services";
    EXPECT_FALSE(client->setServiceProperty(nullptr, "ReportInterval", 1));
}

TEST(HIDEventSystem, InjectedEventsReachScheduledClientsOnTheirQueue)
{
    auto system = load(kFixture);
    auto queue = core::DispatchQueue::create("test.hid");
    Recorder recorder;
    recorder.queue = queue;
    auto client = HIDEventSystemClient::create(system, HIDClientType::Monitor);
    client->setMatchingMultiple({usage(0xFF00, 3)});

    // Not scheduled yet: nothing goes to it.
    EXPECT_EQ(system->dispatchEvent(20, HIDEvent::create(kHIDEventTypeAccelerometer, {0.1, 0.2, 0.9})), 0u);
    client->scheduleWithDispatchQueue(queue);
    client->registerEventCallback(&Recorder::callback, &recorder, nullptr);

    // The events are created with sender ID 0; dispatchEvent passes on copies stamped with 20.
    // Each call returns 1 for the one matching client, whether or not its block has run yet.
    for (double x : {1.0, 2.0, 3.0})
        EXPECT_EQ(system->dispatchEvent(20, HIDEvent::create(kHIDEventTypeAccelerometer, {x, 0, 0})), 1u);
    EXPECT_EQ(system->dispatchEvent(30, HIDEvent::create(kHIDEventTypeDigitizer, {5})), 0u) << "not matched";
    EXPECT_EQ(system->dispatchEvent(99, HIDEvent::create(kHIDEventTypeDigitizer, {5})), 0u) << "no such sender";
    EXPECT_EQ(system->dispatchEventFrom(usage(0xFF00, 3), HIDEvent::create(kHIDEventTypeAccelerometer, {7, 0, 0})), 1u);
    EXPECT_EQ(system->dispatchEventFrom(usage(0xFF0B, 1), HIDEvent::create(kHIDEventTypeScroll, {0, 1})), 0u)
        << "this watch has no crown service";
    // The queue is serial, so when this empty block has run, the callbacks queued before it are
    // done.
    queue->sync([] {});
    {
        // Kept in its own scope so the mutex is free before the queue gets more work, as the
        // callback locks it too.
        std::lock_guard lock(recorder.mutex);
        EXPECT_EQ(recorder.events, (std::vector<std::pair<uint64_t, double>>{{20, 1.0}, {20, 2.0}, {20, 3.0}, {20, 7.0}}));
        EXPECT_TRUE(recorder.onQueue) << "callbacks run on the client's queue";
    }
    auto current = system->service(20)->copyEvent(kHIDEventTypeAccelerometer);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->values()[0], 7.0) << "the last event sent is the service's current one";

    // The client stays scheduled, so the next event is still queued for it; deliver then finds no
    // callback, and the count stays at 4.
    client->unregisterEventCallback(&recorder, nullptr);
    system->dispatchEvent(20, HIDEvent::create(kHIDEventTypeAccelerometer, {4, 0, 0}));
    queue->sync([] {});
    std::lock_guard lock(recorder.mutex);
    EXPECT_EQ(recorder.events.size(), 4u);
}

TEST(HIDEventSystem, EventsQueuedBeforeUnschedulingAreDropped)
{
    auto system = load(kFixture);
    auto queue = core::DispatchQueue::create("test.hid.blocked");
    Recorder recorder;
    recorder.queue = queue;
    auto client = HIDEventSystemClient::create(system, HIDClientType::Monitor);
    client->setMatching(usage(0xFF00, 3));
    client->scheduleWithDispatchQueue(queue);
    client->registerEventCallback(&Recorder::callback, &recorder, nullptr);

    std::mutex m;
    std::condition_variable cv;
    bool release = false;
    // Holds the queue up so that the event dispatched below waits behind this block until the
    // client has been unscheduled.
    queue->async([&] {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return release; });
    });
    system->dispatchEvent(20, HIDEvent::create(kHIDEventTypeAccelerometer, {1, 0, 0}));
    // The delivery block is already queued; it runs after the release, finds no queue on the
    // client and drops the event.
    client->unscheduleFromDispatchQueue();
    {
        std::lock_guard lock(m);
        release = true;
    }
    cv.notify_all();
    // Also waits for the holding block, which uses locals of this test by reference.
    queue->sync([] {});
    std::lock_guard lock(recorder.mutex);
    EXPECT_TRUE(recorder.events.empty());
}

TEST(HIDEventSystem, AFilteringCallbackHidesTheEventFromLaterOnes)
{
    auto system = load(kFixture);
    auto queue = core::DispatchQueue::create("test.hid.filter");
    Recorder first, second;
    first.queue = second.queue = queue;
    first.filter = true;
    auto client = HIDEventSystemClient::create(system, HIDClientType::Monitor);
    client->setMatching(usage(0xFF00, 3));
    client->scheduleWithDispatchQueue(queue);
    // Callbacks run in order of registration, so the filtering recorder has to be registered
    // first.
    client->registerEventCallback(&Recorder::callback, &first, nullptr);
    client->registerEventCallback(&Recorder::callback, &second, nullptr);
    system->dispatchEvent(20, HIDEvent::create(kHIDEventTypeAccelerometer, {1, 0, 0}));
    queue->sync([] {});
    EXPECT_EQ(first.events.size(), 1u);
    EXPECT_TRUE(second.events.empty());
}

TEST(HIDEventSystem, MalformedSectionsGiveThePlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // The messages give the path with list indexes from 0: the second service with ID 5 is
    // services[1].
    const Case cases[] = {
        {R"({"hid": {"service": []}})", "devices.json: hid.service: unknown key"},
        {R"({"hid": {"acceptsClients": 1}})", "hid.acceptsClients: expected true or false"},
        {R"({"hid": {"services": [{"properties": []}]}})", "hid.services[0].properties: expected an object"},
        {R"({"hid": {"services": [{"events": [{"type": 15, "values": ["hot"]}]}]}})",
         "hid.services[0].events[0].values[0]: expected a number, found string"},
        {R"({"hid": {"services": [{"events": [{"type": -1, "values": []}]}]}})",
         "hid.services[0].events[0].type: expected an integer from 0 to 65535"},
        {R"({"hid": {"services": [{"registryID": 5}, {"registryID": 5}]}})", "hid.services[1].registryID: registry ID given twice"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto system = load(c.json, &error);
        ASSERT_NE(error, nullptr) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.message), std::string::npos)
            << c.json << "\n gave " << error->localizedDescription();
        // In the last case the first service with ID 5 was added before the second one failed, so
        // an empty list shows that the partly filled system is not returned.
        EXPECT_TRUE(system->services().empty());
    }
}
