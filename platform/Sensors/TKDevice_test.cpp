/*
 * Checks which packet streams each sensor generation lets through, how refused operations behave,
 * and where the packet writer puts its bytes. The stream tests register a recording delegate, push
 * one packet of each kind through sendAll(), advance virtual time so the queued deliveries can
 * run, and compare the recorded list. The refusal test walks a table of calls, and the writer test
 * compares bytes with hand-worked values.
 */
#include <Core/VirtualClock.h>
#include <Sensors/TKOndriDevice.h>
#include <Sensors/TKPacketWriter.h>
#include <Sensors/TKQuellDevice.h>
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// Counts what a delegate received, by kind, with the first byte and the length of each packet.
struct Received : TKOndriDeviceDelegate, TKQuellDeviceDelegate {
    // Guards calls, since packets arrive through the device's queue and not directly from the
    // sending call.
    std::mutex mutex;
    std::vector<std::string> calls;
    // Records kind and length only, such as "image:16"; the contents and the header are not kept.
    void note(const char* kind, std::span<const uint8_t> packet)
    {
        std::lock_guard lock(mutex);
        calls.push_back(std::string(kind) + ":" + std::to_string(packet.size()));
    }
    void ondriKiroImagePacket(std::span<const uint8_t> p, std::span<const uint8_t>) override { note("image", p); }
    void ondriKiroAlgorithmPacket(std::span<const uint8_t> p, std::span<const uint8_t>) override { note("alg", p); }
    void ondriKiroDebugPacket(std::span<const uint8_t> p, std::span<const uint8_t>) override { note("debug", p); }
    void quellKiroImagePacket(std::span<const uint8_t> p) override { note("image", p); }
    void quellKiroAlgorithmPacket(std::span<const uint8_t> p) override { note("alg", p); }
    void quellKiroDebugPacket(std::span<const uint8_t> p) override { note("debug", p); }
};

void sendAll(TKDevice& device)
{
    // The fill values are arbitrary: the devices pass the bytes on without parsing them, so 16
    // need not be a real packet length.
    std::vector<uint8_t> packet(16, 1), header(12, 2);
    device.sendImagePacket(packet, header);
    device.sendAlgorithmPacket(packet, header);
    device.sendDebugPacket(packet, header);
}

}

TEST(TKDevice, OndriStreamsImagesAlwaysAndTheOthersOnlyWhenSwitchedOn)
{
    core::VirtualTime time;
    auto device = TKOndriDevice::create();
    auto received = std::make_shared<Received>();
    // Received has two delegate bases, and the cast names the one this device expects. The device
    // keeps only a weak pointer, so the test must hold received for as long as it wants packets.
    device->setDeviceDelegate(std::static_pointer_cast<TKOndriDeviceDelegate>(received));
    sendAll(*device);
    time.advance(0.01);
    EXPECT_EQ(received->calls, (std::vector<std::string>{"image:16"}));

    ASSERT_TRUE(device->enableAlgsReportAlways(true, nullptr));
    ASSERT_TRUE(device->enableAlgsDebugMode(true, nullptr));
    sendAll(*device);
    time.advance(0.01);
    // The list accumulates: the first image is from the earlier round, and the other three follow
    // the sending order of sendAll().
    EXPECT_EQ(received->calls, (std::vector<std::string>{"image:16", "image:16", "alg:16", "debug:16"}));
}

TEST(TKDevice, QuellStreamsAlgorithmsAlwaysAndImagesOnlyInImageDataMode)
{
    core::VirtualTime time;
    auto device = TKQuellDevice::create();
    auto received = std::make_shared<Received>();
    device->setDeviceDelegate(std::static_pointer_cast<TKQuellDeviceDelegate>(received));
    sendAll(*device);
    time.advance(0.01);
    EXPECT_EQ(received->calls, (std::vector<std::string>{"alg:16"}));
    ASSERT_TRUE(device->enableImageDataMode(true, nullptr));
    sendAll(*device);
    time.advance(0.01);
    // The second round adds the image before the algorithm packet, because sendAll() sends it
    // first. Debug mode was never switched on, so no debug entry appears.
    EXPECT_EQ(received->calls, (std::vector<std::string>{"alg:16", "image:16", "alg:16"}));

    // A delegate that has gone receives nothing, and nothing breaks.
    received.reset();
    // received was the last strong reference, so the device's weak pointer has expired and the
    // delivery finds no target.
    sendAll(*device);
    time.advance(0.01);
}

TEST(TKDevice, RefusedOperationsAnswerNoWithAnErrorAndChangeNothing)
{
    auto quell = TKQuellDevice::create();
    // These starting values differ from the 9 and 1 tried below, so a refused setter that still
    // wrote its value would be caught by the final checks.
    ASSERT_TRUE(quell->setDeviceOperatingMode(4, nullptr));
    ASSERT_TRUE(quell->setAlgsRate(3, nullptr));
    struct Case {
        const char* name;
        std::function<bool(core::ErrorPtr*)> call;
    };
    uint8_t out = 0;
    const Case cases[] = {
        {"getOperatingMode", [&](core::ErrorPtr* e) { return quell->getDeviceOperatingMode(&out, e); }},
        {"setOperatingMode", [&](core::ErrorPtr* e) { return quell->setDeviceOperatingMode(9, e); }},
        {"getAlgsRate", [&](core::ErrorPtr* e) { return quell->getAlgsRate(&out, e); }},
        {"setAlgsRate", [&](core::ErrorPtr* e) { return quell->setAlgsRate(1, e); }},
        {"enableImageDataMode", [&](core::ErrorPtr* e) { return quell->enableImageDataMode(true, e); }},
        {"enableAlgsDebugMode", [&](core::ErrorPtr* e) { return quell->enableAlgsDebugMode(true, e); }},
    };
    for (const auto& c : cases) {
        auto operation = TKDevice::operationNamed(c.name);
        ASSERT_TRUE(operation) << c.name;
        // Refuses one operation at a time, looked up by name, which also checks that the name maps
        // to the operation the call really asks about.
        quell->refuse(*operation);
        // A fresh, empty error for each case, so one left by an earlier case cannot satisfy the
        // check.
        core::ErrorPtr error;
        EXPECT_FALSE(c.call(&error)) << c.name;
        ASSERT_NE(error, nullptr) << c.name;
        EXPECT_EQ(error->code(), TKDevice::Refused);
        // Lifts the refusal so that cases stay independent and the getters after the loop can
        // succeed.
        quell->refuse(*operation, false);
    }
    uint8_t mode = 0, rate = 0;
    EXPECT_TRUE(quell->getDeviceOperatingMode(&mode, nullptr));
    EXPECT_TRUE(quell->getAlgsRate(&rate, nullptr));
    EXPECT_EQ(mode, 4);
    EXPECT_EQ(rate, 3);
    EXPECT_FALSE(quell->isImageDataModeEnabled());
    EXPECT_FALSE(TKDevice::operationNamed("selfDestruct"));
}

TEST(TKPacketWriter, WritesLittleEndianFieldsAtTheirOffsets)
{
    // The values have distinct bytes, so swapped or shifted fields show up in the comparison.
    tk::PacketHeader header{3, 0x1234, 0x0056, 0xABCDEF01, 4, 5, 0x0789, 6};
    auto ondri = tk::TKPacketWriter::ondriHeader(header);
    // Only the low half of the timestamp, 0xEF01, fits this header, so 0x01 and 0xEF stand at
    // offsets 5 and 6 and the button state follows at 7.
    EXPECT_EQ(ondri, (tk::Bytes{3, 0x34, 0x12, 0x56, 0, 0x01, 0xEF, 4, 5, 0x89, 0x07, 6}));
    tk::AlgorithmValues values{9, 1024, -1, 7, 0x01020304};
    auto quell = tk::TKPacketWriter::quellAlgorithm(header, values);
    ASSERT_EQ(quell.size(), tk::kQuellAlgPacketLength);
    // Here the timestamp keeps all four bytes, 01 EF CD AB at offsets 5 to 8; the two checks cover
    // its ends.
    EXPECT_EQ(quell[5], 0x01);
    EXPECT_EQ(quell[8], 0xAB);
    // A count delta of -1 is 0xFFFF in two's complement, so both of its bytes are 0xFF.
    EXPECT_EQ(quell[12], 0xFF);
    EXPECT_EQ(quell[13], 0xFF);
    EXPECT_EQ(quell[14], 0x04);
    EXPECT_EQ(quell[18], 9);
    // 1024 is 0x0400, stored low byte first as 00 04.
    EXPECT_EQ(quell[19], 0x00);
    EXPECT_EQ(quell[20], 0x04);
}
