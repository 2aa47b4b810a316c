/*
 * Checks the image, algorithm and debug records against packets made by TKPacketWriter, which
 * takes the field values and gives the bytes that the factories then read back. The values are
 * picked so that a wrong offset, byte order or sign changes the result. One table runs all six
 * factories at, above and below their packet length, and no sensor or clock is needed.
 */
#include <Sensors/TKPacketWriter.h>
#include <Testery/Common/OSDKiroAlgsData.h>
#include <Testery/Common/OSDKiroDebugData.h>
#include <Testery/Common/OSDKiroImageData.h>
#include <gtest/gtest.h>

#include <thread>

using tk::TKPacketWriter;

namespace {

// Gives each sample and channel its own value, so a mixed-up row or column shows. With base 1000,
// sample 3 holds 1000 + 300 + 0 + 1 = 1301 up to 1308.
tk::Channels ramp(uint16_t base)
{
    tk::Channels c{};
    for (size_t s = 0; s < tk::kSamples; ++s)
        for (size_t i = 0; i < tk::kChannels; ++i)
            c[s][i] = static_cast<uint16_t>(base + 100 * s + i + 1);
    return c;
}

// The value must hold an array, as the result of ifArray() is dereferenced directly.
std::vector<int64_t> numbers(const core::Value& array)
{
    std::vector<int64_t> out;
    for (const auto& v : array.ifArray()->values())
        out.push_back(v.integerValue());
    return out;
}

}

TEST(OSDKiroImageData, OndriRecordsKeepTheHeaderAndTheirOwnPacket)
{
    // 513 is 0x0201, so swapped bytes would read as 258. The timestamp 0xFFFF would turn into a
    // huge number if it were sign-extended on its way to 32 bits.
    tk::PacketHeader header{2, 513, 136, 0xFFFF, 1, 3, 700, 9};
    auto dark = ramp(0), light = ramp(10);
    // Sample 2 leaves the ramp pattern, so the checks below find these rows only if the third
    // sample is read from its own place.
    dark[2] = {1, 2, 3, 4, 5, 6, 7, 8};
    light[2] = {11, 12, 13, 14, 15, 16, 17, 18};
    auto packet = TKPacketWriter::ondriImage(dark, light);
    auto record = OSDKiroImageData::initWithOndriImagePkt(packet, TKPacketWriter::ondriHeader(header));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isOndri());
    EXPECT_FALSE(record->isQuell());
    EXPECT_EQ(record->frameType(), 2);
    EXPECT_EQ(record->frameNumber(), 513);
    EXPECT_EQ(record->timestamp(), 65535u) << "widened, never sign-extended";
    EXPECT_EQ(record->DACValue(), 700);
    EXPECT_EQ(record->calibrationCookie(), 9);
    EXPECT_TRUE(std::equal(packet.begin(), packet.end(), record->ondriPacket().begin()));
    // The copy for the other kind must stay untouched.
    for (uint8_t b : record->quellPacket())
        ASSERT_EQ(b, 0);
    EXPECT_EQ(numbers(record->darkChannels()[2]), (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(numbers(record->lightChannels()[2]), (std::vector<int64_t>{11, 12, 13, 14, 15, 16, 17, 18}));
    auto text = record->description();
    EXPECT_NE(text.find("[frameType, frameNumber, payloadLength, timestamp 2 513 136 65535]"), std::string::npos);
    EXPECT_NE(text.find("[dark (0: 1, 2, 3, 4, 5, 6, 7, 8) (1: 101,"), std::string::npos) << text;
    EXPECT_NE(text.find("(2: 1, 2, 3, 4, 5, 6, 7, 8) "), std::string::npos) << text;
    EXPECT_NE(text.find("[light (0: 11, 12,"), std::string::npos) << text;
    // Slots just outside 0 and 1, on either side, give no array.
    EXPECT_FALSE(OSDKiroImageData::_createArrayFromOndriImagePacket(record->ondriPacket(), 2));
    EXPECT_FALSE(OSDKiroImageData::_createArrayFromOndriImagePacket(record->ondriPacket(), -1));
}

TEST(OSDKiroImageData, QuellRecordsHaveNoDACValue)
{
    // The timestamp has its top bit set and four different bytes, so it shows both sign and
    // byte-order mistakes. The DAC value 999 is given to the writer, yet the record must report 0.
    tk::PacketHeader header{5, 7, 152, 0x89ABCDEF, 2, 4, 999, 6};
    auto record =
        OSDKiroImageData::initWithQuellImagePkt(TKPacketWriter::quellImage(header, ramp(0), ramp(1000)));
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->isQuell());
    EXPECT_EQ(record->timestamp(), 0x89ABCDEFu);
    EXPECT_EQ(record->DACValue(), 0);
    EXPECT_EQ(record->DACSource(), 4);
    for (uint8_t b : record->ondriPacket())
        ASSERT_EQ(b, 0);
    EXPECT_EQ(numbers(record->lightChannels()[3]), (std::vector<int64_t>{1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308}));

    // Two first readers on two threads see the same arrays.
    core::Array a, b;
    std::thread one([&] { a = record->darkChannels(); });
    std::thread two([&] { b = record->darkChannels(); });
    // The threads write a and b, so both must be joined before the two are compared.
    one.join();
    two.join();
    EXPECT_TRUE(core::Value(a).isIdentical(core::Value(b)));
}

TEST(OSDKiroRecords, ShortPacketsGiveNoRecord)
{
    struct Case {
        const char* what;
        size_t length;
        std::function<bool(const std::vector<uint8_t>&)> make;
    };
    // Has the full header length, so in the table below only the packet's length decides whether a
    // record is made.
    std::vector<uint8_t> header(tk::kOndriHeaderLength, 0);
    const Case cases[] = {
        {"ondri image", tk::kOndriImagePacketLength,
         [&](const auto& p) { return OSDKiroImageData::initWithOndriImagePkt(p, header) != nullptr; }},
        {"quell image", tk::kQuellImagePacketLength,
         [](const auto& p) { return OSDKiroImageData::initWithQuellImagePkt(p) != nullptr; }},
        {"ondri algorithm", tk::kOndriAlgPacketLength,
         [&](const auto& p) { return OSDKiroAlgsData::initWithOndriAlgPkt(p, header) != nullptr; }},
        {"quell algorithm", tk::kQuellAlgPacketLength,
         [](const auto& p) { return OSDKiroAlgsData::initWithQuellAlgPkt(p) != nullptr; }},
        {"ondri debug", tk::kOndriDebugPacketLength,
         [&](const auto& p) { return OSDKiroDebugData::initWithOndriDebugPkt(p, header) != nullptr; }},
        {"quell debug", tk::kQuellDebugPacketLength,
         [](const auto& p) { return OSDKiroDebugData::initWithQuellDebugPkt(p) != nullptr; }},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.make(std::vector<uint8_t>(c.length, 0))) << c.what;
        // The length is a minimum: a longer packet still gives a record.
        EXPECT_TRUE(c.make(std::vector<uint8_t>(c.length + 5, 0))) << c.what << " with bytes to spare";
        EXPECT_FALSE(c.make(std::vector<uint8_t>(c.length - 1, 0))) << c.what;
        EXPECT_FALSE(c.make({})) << c.what;
    }
    // The image is long enough here, so the refusal comes from the header alone. With 11 bytes it
    // ends just before the calibration cookie at offset 11.
    std::vector<uint8_t> image(tk::kOndriImagePacketLength, 0), shortHeader(11, 0);
    EXPECT_EQ(OSDKiroImageData::initWithOndriImagePkt(image, shortHeader), nullptr);
}

TEST(OSDKiroRecords, AlgorithmAndDebugFieldsReadAsTheirTypes)
{
    tk::AlgorithmValues values{3, 1024, -1, 1, 16};
    // An empty header is accepted because the Ondri algorithm and debug factories ignore that
    // argument.
    auto ondri = OSDKiroAlgsData::initWithOndriAlgPkt(TKPacketWriter::ondriAlgorithm(values), {});
    ASSERT_NE(ondri, nullptr);
    EXPECT_EQ(ondri->countDelta(), -1);
    EXPECT_EQ(ondri->fingerDetect(), 1);
    EXPECT_EQ(ondri->countsPerRevolution(), 1024);
    auto quell = OSDKiroAlgsData::initWithQuellAlgPkt(TKPacketWriter::quellAlgorithm({}, values));
    ASSERT_NE(quell, nullptr);
    EXPECT_EQ(quell->countDelta(), -1) << "0xFFFF reads as -1";
    EXPECT_EQ(quell->fingerDetect(), 0);
    EXPECT_EQ(quell->timeDelta(), 16u);
    EXPECT_EQ(quell->packetTrigger(), 3);

    std::array<int16_t, tk::kDebugEntries> phases{};
    std::array<uint8_t, tk::kDebugEntries> scans{};
    for (size_t i = 0; i < tk::kDebugEntries; ++i) {
        // Runs from -1000 to -969, so entry 31 checks both the sign and the stride up to the last
        // entry.
        phases[i] = static_cast<int16_t>(-1000 + static_cast<int>(i));
        // Cycles through 250 to 254, all above 127, so a signed read would come out negative.
        // Entry 4 is 250 + 4 = 254.
        scans[i] = static_cast<uint8_t>(250 + i % 5);
    }
    auto od = OSDKiroDebugData::initWithOndriDebugPkt(TKPacketWriter::ondriDebug(phases, scans), {});
    ASSERT_NE(od, nullptr);
    ASSERT_EQ(od->ePhaseValues().size(), 32u);
    EXPECT_EQ(od->ePhaseValues()[31].integerValue(), -969);
    ASSERT_TRUE(od->scanTypeValues());
    EXPECT_EQ((*od->scanTypeValues())[4].integerValue(), 254);
    auto qd = OSDKiroDebugData::initWithQuellDebugPkt(TKPacketWriter::quellDebug({}, phases));
    ASSERT_NE(qd, nullptr);
    EXPECT_EQ(qd->ePhaseValues().size(), 32u);
    EXPECT_EQ(qd->ePhaseValues()[0].integerValue(), -1000);
    // Quell leaves the optional empty, which differs from an array with no elements.
    EXPECT_FALSE(qd->scanTypeValues());
}
