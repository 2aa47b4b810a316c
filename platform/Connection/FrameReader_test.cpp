/*
 * Checks the framing and the message layer without a socket. The frame tests feed encoded bytes to
 * a reader in chosen pieces and look at what next answers: whole values, a wait for more, or a
 * failure that lasts. The message test sends calls and replies through their dictionary form,
 * compares the directly written bytes with the encoding of that form, and offers malformed
 * dictionaries that must be turned down.
 */
#include <Connection/FrameReader.h>
#include <Connection/Message.h>
#include <Core/Wire.h>
#include <gtest/gtest.h>

using ipc::FrameReader;

namespace {

// Only the four prefix bytes, high byte first: 258 gives 00 00 01 02.
std::vector<uint8_t> header(uint32_t length)
{
    return {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)};
}

}

TEST(FrameReader, FramesSurviveAnySplitOfTheStream)
{
    const core::Value first = core::Dictionary{{"a", 1}, {"b", core::Array{1.5, "x", core::Value::null()}}};
    const core::Value second = core::Data::fromString("bytes");
    auto stream = FrameReader::encode(first);
    auto more = FrameReader::encode(second);
    stream.insert(stream.end(), more.begin(), more.end());

    // Chunks of 1 and 3 cut through the length prefix itself, while the last size delivers both
    // frames in one append. That is why next is called in a loop: a single call would leave the
    // second frame in the buffer.
    for (size_t chunk : {size_t(1), size_t(3), size_t(7), stream.size()}) {
        FrameReader reader;
        std::vector<core::Value> got;
        for (size_t at = 0; at < stream.size(); at += chunk) {
            reader.append(stream.data() + at, std::min(chunk, stream.size() - at));
            core::Value v;
            while (reader.next(v, nullptr) == FrameReader::Status::Frame)
                got.push_back(v);
        }
        ASSERT_EQ(got.size(), 2u) << "chunk " << chunk;
        EXPECT_EQ(got[0], first);
        EXPECT_EQ(got[1], second);
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(FrameReader, MalformedFramesFailAndStayFailed)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    auto garbage = header(4);
    garbage.insert(garbage.end(), {0xff, 0xfe, 0xfd, 0xfc});
    // Four bytes are taken off the end and off the announced length, so the frame is complete as
    // framing goes and the failure has to come from decoding. Lowering only the buffer would make
    // next answer NeedMore. The encoding holds at least the 15 characters and stays far below 256
    // bytes, so changing the low length byte needs no borrow.
    auto truncatedValue = FrameReader::encode(core::Value("a longer string"));
    truncatedValue[3] -= 4;   // the frame ends inside the encoded value
    truncatedValue.resize(truncatedValue.size() - 4);
    // The first two cases are bare headers: the length alone must decide them, without waiting for
    // a body.
    const Case cases[] = {
        {"empty frame", header(0)},
        {"over the limit", header(FrameReader::kMaxFrameBytes + 1)},
        {"not a value", garbage},
        {"value cut short", truncatedValue},
    };
    for (const auto& c : cases) {
        FrameReader reader;
        reader.append(c.bytes.data(), c.bytes.size());
        core::Value v;
        core::ErrorPtr error;
        EXPECT_EQ(reader.next(v, &error), FrameReader::Status::Failed) << c.name;
        ASSERT_TRUE(error) << c.name;
        EXPECT_EQ(error->domain(), FrameReader::kErrorDomain);
        // A well-formed frame after the failure must not revive the reader, since append drops
        // bytes once it has failed.
        auto good = FrameReader::encode(core::Value(1));
        reader.append(good.data(), good.size());
        EXPECT_EQ(reader.next(v, nullptr), FrameReader::Status::Failed) << c.name;
    }
}

TEST(FrameReader, PartialHeaderWaitsForMore)
{
    FrameReader reader;
    auto frame = FrameReader::encode(core::Value(7));
    // Two bytes are half of the length prefix, too few to compute a length from.
    reader.append(frame.data(), 2);
    core::Value v;
    EXPECT_EQ(reader.next(v, nullptr), FrameReader::Status::NeedMore);
    reader.append(frame.data() + 2, frame.size() - 2);
    EXPECT_EQ(reader.next(v, nullptr), FrameReader::Status::Frame);
    EXPECT_EQ(v, core::Value(7));
}

TEST(Message, CallsAndRepliesRoundTripAndBadShapesAreRefused)
{
    ipc::Message call;
    call.serial = 9;
    call.operation = "sendMessage:data:expectsResponse:response:";
    call.arguments = core::Array{"deviceState", core::Value::null(), false};
    call.wantsReply = true;
    core::ErrorPtr error;
    auto back = ipc::Message::fromValue(call.toValue(), &error);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, ipc::Message::Kind::Call);
    EXPECT_EQ(back->serial, 9u);
    EXPECT_EQ(back->operation, call.operation);
    EXPECT_EQ(back->arguments, call.arguments);
    EXPECT_TRUE(back->wantsReply);

    // What a connection sends is written straight from the fields: the very bytes of the value's encoding.
    ipc::Message reply;
    reply.kind = ipc::Message::Kind::Reply;
    // Needs more than 32 bits, so a serial narrowed in only one of the two encodings would show as
    // a difference.
    reply.serial = 1ull << 40;
    reply.arguments = core::Array{core::Dictionary{{"point", core::Array{92, 112.5}}, {"hold", 0.0}}, core::Data()};
    ipc::Message quiet = call;
    quiet.wantsReply = false;
    quiet.operation = std::string(200, 'o');   // a length of two bytes
    quiet.arguments = core::Array{};
    for (const auto& m : {call, reply, quiet}) {
        // The leading byte stands for data already in the buffer: appendWire must write after it
        // and leave it alone.
        std::vector<uint8_t> wire{0xaa};
        m.appendWire(wire);
        auto expected = core::Wire::encode(m.toValue());
        expected.insert(expected.begin(), 0xaa);
        EXPECT_EQ(wire, expected) << m.toValue().description();
    }

    // The entries stop at different checks of fromValue. The third lacks only wantsReply, and the
    // last has all five keys but an empty operation.
    const core::Value bad[] = {
        core::Value(3),
        core::Dictionary{{"kind", "call"}, {"serial", 1}, {"arguments", core::Array{}}},   // no operation
        core::Dictionary{{"kind", "call"}, {"serial", 1}, {"operation", "x"}, {"arguments", core::Array{}}},
        core::Dictionary{{"kind", "reply"}, {"serial", -1}, {"arguments", core::Array{}}},
        core::Dictionary{{"kind", "reply"}, {"serial", 1}, {"arguments", "x"}},
        core::Dictionary{{"kind", "other"}, {"serial", 1}, {"arguments", core::Array{}}},
        core::Dictionary{{"kind", "call"}, {"serial", 1}, {"operation", ""}, {"wantsReply", true},
                         {"arguments", core::Array{}}},
    };
    for (const auto& v : bad) {
        core::ErrorPtr e;
        EXPECT_FALSE(ipc::Message::fromValue(v, &e)) << v.description();
        EXPECT_TRUE(e);
    }
}
