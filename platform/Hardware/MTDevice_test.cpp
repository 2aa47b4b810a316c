/*
 * Exercises device handles against controllers built from JSON or by hand: opening and releasing,
 * reading reports, finding the registry entry, refusing malformed profiles and passing on touch
 * updates. Updates are sent through the controller and recorded by PathRecorder, which supplies
 * both the callback and the context it writes to; they appear only once the current run loop is
 * run, under virtual time. The registry test swaps shared objects and sets them to null
 * afterwards.
 */
#include <Core/DeviceProfile.h>
#include <Core/RunLoop.h>
#include <Core/VirtualClock.h>
#include <Hardware/DeviceRegistry.h>
#include <Hardware/MTDevice.h>
#include <gtest/gtest.h>

using namespace hw;

namespace {

std::shared_ptr<MultitouchController> load(const std::string& json, core::ErrorPtr* error = nullptr)
{
    core::ErrorPtr parseError;
    auto profile = core::DeviceProfile::fromJson(json, "devices.json", &parseError);
    EXPECT_NE(profile, nullptr);
    core::ErrorPtr loadError;
    auto controller = MultitouchController::fromProfile(*profile, &loadError);
    // A caller passing a pointer wants to see the failure; otherwise a clean load is expected. The
    // text after << is evaluated only when the expectation fails, so a null error is not
    // dereferenced.
    if (error)
        *error = loadError;
    else
        EXPECT_EQ(loadError, nullptr) << loadError->localizedDescription();
    return controller;
}

// Three kinds of report: 127 has four bytes, 2 has two, and 9 fails with code 708. An id outside
// these, such as 50, is unknown.
const char* kController = R"({"multitouch": {"supportsForce": true,
  "service": {"ProviderClass": "TouchController"},
  "reports": {"127": {"hex": "01080200"}, "2": {"hex": "0500"}, "9": {"error": 708}}}})";

}

TEST(MTDevice, ReportsOfTheRightAndWrongLength)
{
    auto controller = load(kController);
    auto device = MTDevice::createDefault(controller);
    ASSERT_NE(device, nullptr);
    ASSERT_EQ(device->start(0x10000001), kReturnSuccess);
    EXPECT_EQ(controller->lastStartOption(), 0x10000001u);

    struct Case {
        uint8_t id;
        size_t bufferSize;
        int32_t code;
        size_t length;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {127, 4, kReturnSuccess, 4, {0x01, 0x08, 0x02, 0x00}},
        {127, 8, kReturnSuccess, 4, {0x01, 0x08, 0x02, 0x00}},
        {127, 3, kReturnOverrun, 99, {}},   // does not fit: nothing copied, length untouched
        {2, 4, kReturnSuccess, 2, {0x05, 0x00}},   // a short report: its own length
        {9, 4, 708, 99, {}},                        // the controller's failure code
        {50, 4, kReturnUnsupported, 99, {}},        // no such report
    };
    for (const auto& c : cases) {
        uint8_t buffer[8] = {0};
        // No report here is 99 bytes long, so finding 99 afterwards shows that the call left
        // length alone.
        size_t length = 99;
        // The size passed is the case's, not the array's 8 bytes, so the case with room for 3
        // overruns although the array could hold the report.
        EXPECT_EQ(device->getReport(c.id, buffer, c.bufferSize, &length), c.code) << int(c.id);
        EXPECT_EQ(length, c.length) << int(c.id);
        // Compares only as many bytes as the case lists, which is none for the failures.
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + c.bytes.size()), c.bytes) << int(c.id);
    }
    uint8_t buffer[4];
    EXPECT_EQ(device->getReport(127, buffer, 4, nullptr), kReturnBadArgument) << "no length";
}

TEST(MTDevice, StartReleaseAndMissingDevices)
{
    auto controller = load(kController);
    auto device = MTDevice::createDefault(controller);
    uint8_t buffer[4];
    size_t length = 4;
    // Report 127 can be read once the device is started, so only the missing start explains this
    // answer.
    EXPECT_EQ(device->getReport(127, buffer, 4, &length), kReturnNotReady) << "not started";
    // supportsForce asks the controller and needs an unreleased handle, not a running one.
    EXPECT_TRUE(device->supportsForce());
    EXPECT_EQ(controller->openHandles(), 1);
    device->release();
    EXPECT_EQ(controller->openHandles(), 0);
    EXPECT_EQ(device->start(0), kReturnNoDevice);
    EXPECT_FALSE(device->supportsForce());
    { auto scoped = MTDevice::createDefault(controller); EXPECT_EQ(controller->openHandles(), 1); }
    EXPECT_EQ(controller->openHandles(), 0) << "a dropped handle is released";

    // The code sits in the controller and is read at each start, so it would apply to handles
    // opened earlier as well.
    controller->setStartCode(kReturnNotPermitted);
    auto refused = MTDevice::createDefault(controller);
    EXPECT_EQ(refused->start(0x10000001), kReturnNotPermitted);
    EXPECT_FALSE(refused->isRunning());

    // Three ways to get no handle: present set to false, no multitouch section, and a null
    // controller. The first two load without an error.
    EXPECT_EQ(MTDevice::createDefault(load(R"({"multitouch": {"present": false}})")), nullptr);
    EXPECT_EQ(MTDevice::createDefault(load(R"({})")), nullptr) << "an empty watch has no touch controller";
    EXPECT_EQ(MTDevice::createDefault(nullptr), nullptr);
}

TEST(MTDevice, ItsRegistryService)
{
    core::ErrorPtr error;
    // The profile goes in first and the shared registry is cleared after it, so the lookup below
    // does not search a registry left by an earlier test.
    core::DeviceProfile::setShared(core::DeviceProfile::fromJson(R"({"registry": {"planes": [{"name": "RegService",
        "entries": [{"class": "TouchController", "name": "multi-touch", "properties": {"ResetCount": {"uint32": 0}}}]}]}})",
                                                                 "devices.json", &error));
    DeviceRegistry::setShared(nullptr);
    // Once this statement ends the handle is the controller's remaining owner, and keeps it alive
    // for the service lookup.
    auto device = MTDevice::createDefault(load(kController));
    auto service = device->service();
    ASSERT_NE(service, nullptr);
    core::Dictionary properties;
    ASSERT_EQ(service->copyProperties(&properties), kReturnSuccess);
    EXPECT_EQ(properties.get("ResetCount")->integerValue(), 0);
    EXPECT_EQ(MTDevice::createDefault(load(R"({"multitouch": {}})"))->service(), nullptr) << "no service matching";
    DeviceRegistry::setShared(nullptr);
    core::DeviceProfile::setShared(nullptr);
}

TEST(MTDevice, MalformedSectionsGiveThePlace)
{
    struct Case {
        const char* json;
        const char* message;
    };
    // Each message is looked for as a part of the description and begins with the path to the
    // faulty value. 300 is all digits but over 255, x is no number at all, and an error of 0 would
    // read as success.
    const Case cases[] = {
        {R"({"multitouch": {"reports": {"300": {"hex": "00"}}}})", "multitouch.reports.300: a report id is a number"},
        {R"({"multitouch": {"reports": {"x": {"hex": "00"}}}})", "multitouch.reports.x: a report id is a number"},
        {R"({"multitouch": {"reports": {"127": {"error": 0}}}})", "multitouch.reports.127.error: a failing read needs"},
        {R"({"multitouch": {"reports": {"127": "01000000"}}})", "multitouch.reports.127: expected an object"},
        {R"({"multitouch": {"startCode": "no"}})", "multitouch.startCode: expected an integer"},
        {R"({"multitouch": {"force": true}})", "multitouch.force: unknown key"},
    };
    for (const auto& c : cases) {
        core::ErrorPtr error;
        auto controller = load(c.json, &error);
        ASSERT_NE(error, nullptr) << c.json;
        EXPECT_NE(error->localizedDescription().find(c.message), std::string::npos)
            << c.json << "\n gave " << error->localizedDescription();
        // The failed load still returns a controller, but an absent one, for which createDefault
        // would give no handle.
        EXPECT_FALSE(controller->isPresent());
    }
}

namespace {

// PathCallback is a plain function pointer and cannot capture anything, so the recorder travels as
// the context. The cast back from void is valid because the tests register a PathRecorder with
// this callback.
struct PathRecorder {
    std::vector<MTTouch> touches;
    static void callback(MTDevice&, int32_t path, int32_t state, const MTTouch& touch, const std::shared_ptr<void>& context)
    {
        auto* self = static_cast<PathRecorder*>(context.get());
        // Path and state arrive twice, as arguments and inside the touch, and have to agree.
        EXPECT_EQ(path, touch.path);
        EXPECT_EQ(state, touch.state);
        self->touches.push_back(touch);
    }
};

// Path 2 and the touching state are fixed here; a later test checks for that 2.
MTTouch touchAt(float x, float y, float force = 0)
{
    MTTouch touch;
    touch.path = 2;
    touch.state = MTTouch::kStateTouching;
    touch.x = x;
    touch.y = y;
    touch.force = force;
    return touch;
}

}

TEST(MTDevice, TheListFollowsTheProfileAndDefaultsToOneBuiltInDevice)
{
    // A section that lists no devices still means one, built in and with parser type 0.
    auto fallback = MTDevice::createList(load(R"({"multitouch": {}})"));
    ASSERT_EQ(fallback.size(), 1u);
    EXPECT_TRUE(fallback[0]->isBuiltIn());
    EXPECT_EQ(fallback[0]->parserType(), 0u);

    auto controller = load(R"({"multitouch": {"devices": [{"parserType": 1200, "builtIn": true},
        {"parserType": 3, "builtIn": false}, {"parserType": 5}]}})");
    auto list = MTDevice::createList(controller);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->parserType(), 1200u);
    EXPECT_FALSE(list[1]->isBuiltIn());
    // The third entry leaves builtIn out and gets true. Two devices are then built in, and
    // builtInDevice answers with the first, index 0.
    EXPECT_TRUE(list[2]->isBuiltIn());
    EXPECT_EQ(controller->builtInDevice(), 0u);
    EXPECT_EQ(controller->openHandles(), 3);
    EXPECT_TRUE(MTDevice::createList(load(R"({"multitouch": {"present": false}})")).empty());

    // In order: an object where an array belongs, a negative parser type, an unknown key, and a
    // string for a boolean.
    for (const char* bad : {R"({"multitouch": {"devices": {"parserType": 1}}})",
                            R"({"multitouch": {"devices": [{"parserType": -1}]}})",
                            R"({"multitouch": {"devices": [{"kind": "pad"}]}})",
                            R"({"multitouch": {"devices": [{"builtIn": "yes"}]}})"}) {
        // Asking for the error keeps load from reporting the expected failure as one of its own.
        core::ErrorPtr error;
        load(bad, &error);
        EXPECT_NE(error, nullptr) << bad;
    }
}

TEST(MTDevice, PathUpdatesArriveOnTheSourcesRunLoopOnlyWhileEverythingIsInPlace)
{
    core::VirtualTime time;
    struct Case {
        const char* name;
        bool start;
        bool addSource;
        bool invalidate;
        bool unregister;
        bool dropContext;
        bool stopAfterSend;
        size_t expected;
    };
    // The first row has everything in place and gets one update; each other row changes one
    // condition and gets none.
    const Case cases[] = {
        {"running with a source", true, true, false, false, false, false, 1},
        {"not started: no source", false, true, false, false, false, false, 0},
        {"source never added", true, false, false, false, false, false, 0},
        {"source invalidated", true, true, true, false, false, false, 0},
        {"callback unregistered", true, true, false, true, false, false, 0},
        {"context gone", true, true, false, false, true, false, 0},
        {"stopped before the run loop turned", true, true, false, false, false, true, 0},
    };
    // Controller, handle and recorder are new for each row, so no registration carries over to the
    // next.
    for (const auto& c : cases) {
        auto controller = MultitouchController::create();
        auto device = MTDevice::createDefault(controller);
        auto recorder = std::make_shared<PathRecorder>();
        ASSERT_TRUE(device->registerPathCallback(&PathRecorder::callback, recorder));
        if (c.start) {
            ASSERT_EQ(device->start(0x20000000), kReturnSuccess);
        }
        // A device that is not running gives no source, so the unstarted row has nothing to add
        // below.
        auto source = device->createRunLoopSource();
        EXPECT_EQ(source != nullptr, c.start) << c.name;
        if (source && c.addSource)
            source->addToRunLoop(core::RunLoop::current());
        if (source && c.invalidate)
            source->invalidate();
        source.reset();   // given up: it stays on the run loop
        if (c.unregister)
            device->unregisterPathCallback(&PathRecorder::callback);
        std::weak_ptr<PathRecorder> weak = recorder;
        // The registration holds its context only weakly. In the row that drops it keep stays
        // empty, so resetting recorder destroys the last owner; in the others keep holds on to it.
        auto keep = c.dropContext ? std::shared_ptr<PathRecorder>() : recorder;
        recorder.reset();
        controller->sendPathUpdate(*controller->builtInDevice(), touchAt(0.25f, 0.75f, 1.5f));
        // The update is already queued at this point, so stopping now exercises the check made
        // when the run loop performs it, not the one made on sending.
        if (c.stopAfterSend)
            device->stop();
        if (keep) {
            EXPECT_TRUE(keep->touches.empty()) << c.name << ": nothing before the run loop turns";
        }
        core::RunLoop::current()->runFor(0.01);
        // With the recorder destroyed there is nothing to ask, so the count is taken as 0.
        size_t got = keep ? keep->touches.size() : 0;
        EXPECT_EQ(got, c.expected) << c.name;
        if (got > 0) {
            EXPECT_FLOAT_EQ(keep->touches[0].x, 0.25f);
            EXPECT_FLOAT_EQ(keep->touches[0].y, 0.75f);
            EXPECT_FLOAT_EQ(keep->touches[0].force, 1.5f);
            EXPECT_EQ(keep->touches[0].path, 2);
        }
    }
}

TEST(MTDevice, UpdatesGoToEveryHandleOfTheirDeviceAndNoneAfterRelease)
{
    core::VirtualTime time;
    auto controller = MultitouchController::create();
    // Index 0 is not built in and index 1 is, so createDefault has to skip the first entry.
    controller->setDevices({{1200, false}, {7, true}});
    auto list = MTDevice::createList(controller);
    auto second = MTDevice::createDefault(controller);   // the built-in device, index 1
    auto pad = std::make_shared<PathRecorder>();
    auto builtIn = std::make_shared<PathRecorder>();
    auto again = std::make_shared<PathRecorder>();
    // One function is registered on three handles with three contexts. Registrations belong to a
    // handle, so none replaces another.
    for (auto& [device, recorder] : {std::pair{list[0], pad}, {list[1], builtIn}, {second, again}}) {
        device->registerPathCallback(&PathRecorder::callback, recorder);
        ASSERT_EQ(device->start(0), kReturnSuccess);
        // The source is a temporary that is gone when the statement ends, while the run loop stays
        // attached to the device.
        device->createRunLoopSource()->addToRunLoop(core::RunLoop::current());
    }
    EXPECT_EQ(second->parserType(), 7u);
    // Reaches both handles on index 1 and passes by the one on index 0.
    controller->sendPathUpdate(1, touchAt(0.5f, 0.5f));
    core::RunLoop::current()->runFor(0.01);
    EXPECT_TRUE(pad->touches.empty());
    EXPECT_EQ(builtIn->touches.size(), 1u);
    EXPECT_EQ(again->touches.size(), 1u);

    // This update is queued for both handles before one is released. When the loop runs, builtIn
    // goes from 1 to 2 while again stays at 1.
    controller->sendPathUpdate(1, touchAt(0.5f, 0.5f));
    second->release();   // released with an update on its way
    EXPECT_FALSE(second->registerPathCallback(&PathRecorder::callback, again));
    EXPECT_EQ(second->createRunLoopSource(), nullptr);
    core::RunLoop::current()->runFor(0.01);
    EXPECT_EQ(builtIn->touches.size(), 2u);
    EXPECT_EQ(again->touches.size(), 1u);
}
