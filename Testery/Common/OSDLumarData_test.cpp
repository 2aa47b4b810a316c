/*
 * Checks the decoding of sensor records without a device. A crafted summary with a known value in
 * each decoded field is read back field by field, and records around the length limits show when a
 * sample is built and when it is refused with a log entry.
 */
#include <Core/Log.h>
#include <Testery/Common/OSDLumarData.h>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Callers name the type explicitly, because it sets how many bytes are written: a plain 250 would
// be an int and fill four bytes instead of two. The offset is not checked against the size.
template <typename T>
void put(std::vector<uint8_t>& bytes, size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A summary whose every read field holds a value of its own, so a field read from the wrong offset shows.
std::vector<uint8_t> craftedSummary()
{
    std::vector<uint8_t> s(424, 0xEE);   // unread bytes are noise, not zero
    put<uint64_t>(s, 0, 0x0102030405060708ull);
    put<uint16_t>(s, 8, 250);
    put<uint16_t>(s, 10, 4711);
    s[12] = 0x21;
    s[13] = 3;
    s[14] = 2;
    s[15] = 0x44;
    for (int i = 0; i < 6; ++i)
        put<uint16_t>(s, 16 + 2 * i, static_cast<uint16_t>(1000 + i));
    // A checkerboard, so swapped indices or a shifted start show up. The true entries are 7, not
    // 1, because any nonzero byte must count.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            s[35 + 2 * i + j] = (i + j) % 2 ? 7 : 0;
    // Negative numbers show that the fields are read as signed; the digits spell the indices, so
    // [7][1][1] holds -711.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 2; ++j)
            for (int k = 0; k < 2; ++k)
                put<int32_t>(s, 52 + 16 * i + 8 * j + 4 * k, -(100 * i + 10 * j + k));
    // The added 100000 keeps these apart from the values block, so a read from the wrong block
    // cannot match.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k)
                put<int32_t>(s, 180 + 24 * i + 8 * j + 4 * k, 100000 + 100 * i + 10 * j + k);
    put<double>(s, 384, 12.625);
    return s;
}

// Follows the indices through nested arrays to a number, with booleans as 1 or 0. The path must
// not be empty, and each index but the last must land on an array.
int64_t at(const core::Array& a, std::initializer_list<size_t> path)
{
    const core::Value* v = nullptr;
    const core::Array* level = &a;
    for (size_t index : path) {
        v = &(*level)[index];
        level = v->ifArray();
    }
    return v->isBoolean() ? (v->boolValue() ? 1 : 0) : v->integerValue();
}

}

TEST(OSDLumarData, EveryFieldOfAnInputSummaryFromItsOffset)
{
    auto bytes = craftedSummary();
    auto data = OSDLumarData::initWithInputSummary(bytes);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->timestamp(), 0x0102030405060708ull);
    EXPECT_EQ(data->samplingRate(), 250);
    EXPECT_EQ(data->frameNumber(), 4711);
    EXPECT_EQ(data->calibrationCookie(), 0x21);
    EXPECT_EQ(data->scheduleIndex(), 3);
    EXPECT_EQ(data->digipotSource(), 2);
    EXPECT_EQ(data->formatOptions(), 0x44);
    ASSERT_TRUE(data->tuning());
    ASSERT_EQ(data->tuning()->size(), 6u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ((*data->tuning())[i].integerValue(), 1000 + static_cast<int64_t>(i));
    ASSERT_TRUE(data->valid() && data->values() && data->rawvalues());
    for (size_t i = 0; i < 8; ++i)
        for (size_t j = 0; j < 2; ++j)
            EXPECT_EQ(at(*data->valid(), {i, j}), (i + j) % 2 ? 1 : 0) << i << j;
    for (size_t i = 0; i < 8; ++i)
        for (size_t j = 0; j < 2; ++j)
            for (size_t k = 0; k < 2; ++k)
                EXPECT_EQ(at(*data->values(), {i, j, k}), -static_cast<int64_t>(100 * i + 10 * j + k));
    for (size_t i = 0; i < 8; ++i)
        for (size_t j = 0; j < 3; ++j)
            for (size_t k = 0; k < 2; ++k)
                EXPECT_EQ(at(*data->rawvalues(), {i, j, k}), static_cast<int64_t>(100000 + 100 * i + 10 * j + k));
    // The last elements: values [7][1][1] at bytes 176-179, rawvalues [7][2][1] at 368-371.
    EXPECT_EQ(at(*data->values(), {7, 1, 1}), -711);
    EXPECT_EQ(at(*data->rawvalues(), {7, 2, 1}), 100721);
    EXPECT_DOUBLE_EQ(data->accelTimestamp(), 12.625);
    // An input summary fills none of these three, so they must still have their defaults.
    EXPECT_FALSE(data->active());
    EXPECT_FALSE(data->accelData());
    EXPECT_EQ(data->agcStatus(), 0);
    // The copy must include the noise bytes that no field reads.
    EXPECT_EQ(data->summary(), core::Data(bytes.data(), bytes.size()));
}

TEST(OSDLumarData, ShortRecordsBuildNoSample)
{
    struct Case {
        const char* name;
        size_t size;
        bool summary;   // else a raw packet of 401 bytes
        bool built;
    };
    // Each limit is tried exactly and one byte below: 424 and 423 for a summary, 401 and 400 for a
    // packet.
    const Case cases[] = {
        {"whole summary", 424, true, true},
        {"longer summary: the layout's 424 bytes", 500, true, true},
        {"summary one byte short", 423, true, false},
        {"empty summary", 0, true, false},
        {"raw packet", 401, false, true},
        {"raw packet one byte short", 400, false, false},
    };
    for (const auto& c : cases) {
        // A new capture per case, so a message from an earlier case cannot satisfy this one.
        core::LogCapture capture;
        std::vector<uint8_t> bytes(c.size, 0x11);
        auto data = c.summary ? OSDLumarData::initWithInputSummary(bytes) : OSDLumarData::initWithPacket(bytes, 401);
        EXPECT_EQ(data != nullptr, c.built) << c.name;
        // The 500-byte record must give 424 here, which shows that the excess is cut off.
        if (data)
            EXPECT_EQ(data->summary().size(), c.summary ? 424u : 401u) << c.name;
        else
            EXPECT_TRUE(capture.contains("shorter than its")) << c.name;
    }
}
