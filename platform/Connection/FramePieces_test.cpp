/*
 * Checks the splitting and joining of large values without a socket: frames are built in memory,
 * handed to a reader in one go and read back. The tests cover small values that must stay a single
 * ordinary frame, a large one that must survive the round trip, and malformed sequences that must
 * give an error and no value.
 */
#include <Connection/FramePieces.h>
#include <Connection/FrameReader.h>
#include <Core/Wire.h>
#include <gtest/gtest.h>

using ipc::FramePieces;
using ipc::FrameReader;

namespace {

// Everything a reader gets from `bytes`: the joined values, or the first failure.
struct Read {
    std::vector<core::Value> values;
    core::ErrorPtr error;
};

// Stops at the first status other than Joined. Running out of bytes is NeedMore and sets no error,
// so the caller tells a clean end from a failure by `error`. The reader and the joiner are new on
// each call, so no state passes from one input to the next.
Read readAll(const std::vector<uint8_t>& bytes)
{
    FrameReader reader;
    FramePieces pieces("kind", "piece");
    reader.append(bytes.data(), bytes.size());
    Read read;
    for (;;) {
        core::Value value;
        auto status = pieces.next(reader, value, &read.error);
        if (status != FramePieces::Status::Joined)
            break;
        read.values.push_back(value);
    }
    return read;
}

core::Value bigMessage(size_t bytes)
{
    // Has the key of a piece but another marker, so it must not be taken for one.
    return core::Dictionary{{"kind", "call"}, {"arguments", core::Array{std::string(bytes, 'r')}}};
}

// Both fields are passed as any value, so that the failure cases can give them the wrong type.
std::vector<uint8_t> pieceFrame(core::Value bytes, core::Value last)
{
    return FrameReader::encode(core::Dictionary{{"kind", "piece"}, {"bytes", bytes}, {"last", last}});
}

}

TEST(FramePieces, ASmallValueIsTheSingleFrameItAlwaysWas)
{
    const FramePieces pieces("kind", "piece");
    // The 64 bytes leave room for the encoding around the string, which keeps the largest value
    // just within one frame.
    for (size_t size : {size_t(0), size_t(100), FrameReader::kMaxFrameBytes - 64}) {
        core::Value value = bigMessage(size);
        EXPECT_EQ(pieces.frames(core::Wire::encode(value)), FrameReader::encode(value)) << size;
        // frameInPlace expects the length's room in front, with the encoding appended after it.
        std::vector<uint8_t> buffer(FramePieces::kLengthRoom);
        core::Wire::encodeAppend(value, buffer);
        pieces.frameInPlace(buffer);
        EXPECT_EQ(buffer, FrameReader::encode(value)) << size;
    }
}

TEST(FramePieces, ALargeValueGoesInPiecesAndJoinsWhole)
{
    const FramePieces pieces("kind", "piece");
    core::Value value = bigMessage(40'000'000);
    auto bytes = pieces.frames(core::Wire::encode(value));
    std::vector<uint8_t> inPlace(FramePieces::kLengthRoom);
    core::Wire::encodeAppend(value, inPlace);
    pieces.frameInPlace(inPlace);
    EXPECT_EQ(inPlace, bytes);
    // An ordinary value right behind the last piece shows that joining has ended and that no byte
    // too many was taken.
    auto trailer = FrameReader::encode(core::Value("after"));
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());
    Read read = readAll(bytes);
    ASSERT_FALSE(read.error) << read.error->description();
    // 40,000,000 / 8,388,608 is about 4.77, and the few bytes of framing do not lift it to 5, so
    // the whole division gives 4.
    EXPECT_EQ(bytes.size() / FramePieces::kPieceBytes, 4u);   // 40 MB in five 8 MiB pieces
    ASSERT_EQ(read.values.size(), 2u);
    EXPECT_EQ(read.values[0], value);
    EXPECT_EQ(read.values[1], core::Value("after"));
    // One byte over the limit must give no frames at all, not a cut-off sequence.
    EXPECT_TRUE(pieces.frames(std::vector<uint8_t>(FramePieces::kMaxJoinedBytes + 1)).empty());
}

TEST(FramePieces, PiecesThatDoNotJoinAreAFailure)
{
    const auto wire = core::Wire::encode(core::Value("joined"));
    // A complete and valid piece, to be wrapped in another, so that its nesting is the one thing
    // wrong with it.
    const auto inner = core::Wire::encode(core::Dictionary{{"kind", "piece"}, {"bytes", core::Data()}, {"last", true}});
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> frames;
    };
    // The outer frames are all well formed and below the frame limit, even the one of 8 MiB and a
    // byte, so they get through the reader and the fault has to be found in the joining.
    const Case cases[] = {
        {"bytes that are not data", {pieceFrame("text", true)}},
        {"no last flag", {FrameReader::encode(core::Dictionary{{"kind", "piece"}, {"bytes", core::Data(wire)}})}},
        {"a last flag that is no boolean", {pieceFrame(core::Data(wire), 1)}},
        {"joined bytes that do not decode", {pieceFrame(core::Data(std::vector<uint8_t>{0xff}), true)}},
        {"a joined value with bytes after it", {pieceFrame(core::Data(wire), false), pieceFrame(core::Data(wire), true)}},
        {"a piece inside pieces", {pieceFrame(core::Data(inner), true)}},
        {"a message between the pieces of another",
         {pieceFrame(core::Data(wire), false), FrameReader::encode(core::Value("between"))}},
        {"a piece over the piece size",
         {pieceFrame(core::Data(std::vector<uint8_t>(FramePieces::kPieceBytes + 1)), true)}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes;
        for (const auto& f : c.frames)
            bytes.insert(bytes.end(), f.begin(), f.end());
        Read read = readAll(bytes);
        // No value may come out ahead of the error, not even from the case whose first piece alone
        // holds a full encoding.
        EXPECT_TRUE(read.values.empty()) << c.name;
        ASSERT_TRUE(read.error) << c.name;
        EXPECT_EQ(read.error->domain(), FramePieces::kErrorDomain) << c.name;
    }
}
