#include <Core/DeviceProfile.h>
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
    if (error)
        *error = loadError;
    else
        EXPECT_EQ(loadError, nullptr) << loadError->localizedDescription();
    return controller;
}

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
        size_t length = 99;
        EXPECT_EQ(device->getReport(c.id, buffer, c.bufferSize, &length), c.code) << int(c.id);
        EXPECT_EQ(length, c.length) << int(c.id);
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
    EXPECT_EQ(device->getReport(127, buffer, 4, &length), kReturnNotReady) << "not started";
    EXPECT_TRUE(device->supportsForce());
    EXPECT_EQ(controller->openHandles(), 1);
    device->release();
    EXPECT_EQ(controller->openHandles(), 0);
    EXPECT_EQ(device->start(0), kReturnNoDevice);
    EXPECT_FALSE(device->supportsForce());
    { auto scoped = MTDevice::createDefault(controller); EXPECT_EQ(controller->openHandles(), 1); }
    EXPECT_EQ(controller->openHandles(), 0) << "a dropped handle is released";

    controller->setStartCode(kReturnNotPermitted);
    auto refused = MTDevice::createDefault(controller);
    EXPECT_EQ(refused->start(0x10000001), kReturnNotPermitted);
    EXPECT_FALSE(refused->isRunning());

    EXPECT_EQ(MTDevice::createDefault(load(R"({"multitouch": {"present": false}})")), nullptr);
    EXPECT_EQ(MTDevice::createDefault(load(R"({})")), nullptr) << "an empty watch has no touch controller";
    EXPECT_EQ(MTDevice::createDefault(nullptr), nullptr);
}

TEST(MTDevice, ItsRegistryService)
{
    core::ErrorPtr error;
    core::DeviceProfile::setShared(core::DeviceProfile::fromJson(R"({"registry": {"planes": [{"name": "RegService",
        "entries": [{"class": "TouchController", "name": "multi-touch", "properties": {"ResetCount": {"uint32": 0}}}]}]}})",
                                                                 "devices.json", &error));
    DeviceRegistry::setShared(nullptr);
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
        EXPECT_FALSE(controller->isPresent());
    }
}
