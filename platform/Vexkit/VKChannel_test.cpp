/*
 * Checks VKChannel over a real socket pair inside one process. Large messages are sent from a
 * second thread while the test thread receives; small ones fit the socket's buffer and are sent
 * first. Some tests build piece frames or raw frame bytes by hand, to reach states that a plain
 * send does not produce: broken pieces, one-byte pieces and half-arrived frames.
 */
#include <Core/Thread.h>
#include <Core/Wire.h>
#include <Core/WireWriter.h>
#include <Vexkit/VKChannel.h>
#include <gtest/gtest.h>

#include <sys/socket.h>

namespace {

// Two connected channels, each owning its end. The constructor uses EXPECT because gtest's ASSERT
// returns from the function, which a constructor does not allow.
struct Pair {
    Pair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        sender = std::make_unique<VKChannel>(core::FileDescriptor(fds[0]));
        receiver = std::make_unique<VKChannel>(core::FileDescriptor(fds[1]));
    }
    std::unique_ptr<VKChannel> sender;
    std::unique_ptr<VKChannel> receiver;
};

// Builds a piece frame's dictionary by hand, with the keys the receiver looks for.
core::Dictionary piece(const std::vector<uint8_t>& bytes, bool last)
{
    return core::Dictionary{{"type", VKChannel::kPieceType}, {"bytes", core::Data(bytes)}, {"last", last}};
}

}

TEST(VKChannel, AMessageLargerThanAFrameArrivesWhole)
{
    Pair pair;
    // About 40 MB: more than two frames' worth, as a long log's result is.
    std::vector<uint8_t> blob(40u << 20);
    // i * 131 alone repeats every 256 bytes; i >> 20 adds the number of the megabyte. Byte 0 is 0
    // and byte 1048576 is 1, so megabytes that were swapped or lost would show in the comparison.
    for (size_t i = 0; i < blob.size(); ++i)
        blob[i] = static_cast<uint8_t>(i * 131 + (i >> 20));
    core::Dictionary sent{{"type", "finished"}, {"result", core::Dictionary{{"blob", core::Data(std::move(blob))}}}};
    ASSERT_GT(core::Wire::encode(sent).size(), 2 * VKChannel::kMaxMessageBytes);
    bool delivered = false;
    // The socket cannot hold 40 MB, so the send blocks until the other side reads; on one thread
    // the test would hang.
    auto writer = core::Thread::create("writer", [&] {
        delivered = pair.sender->sendValue(sent) && pair.sender->send("after");
    });
    core::Dictionary message;
    std::string type;
    core::ErrorPtr error;
    // gtest evaluates the streamed text only on failure, so a null `error` is not touched when the
    // message arrives.
    ASSERT_EQ(pair.receiver->receive(message, type, &error), VKChannel::Status::Message) << error->description();
    EXPECT_EQ(type, "finished");
    EXPECT_EQ(message, sent);
    ASSERT_EQ(pair.receiver->receive(message, type, &error), VKChannel::Status::Message);
    EXPECT_EQ(type, "after") << "the next message follows the pieces";
    // The join comes before `delivered` is read, as the writer thread sets it.
    writer->join();
    EXPECT_TRUE(delivered);
}

TEST(VKChannel, AnEncodedFieldInBlocksArrivesAsTheMessageWithThatValue)
{
    // A long log's result written in blocks as it was read, larger than two frames.
    core::WireWriter entries;
    core::MutableArray expected;
    // Each text has at least 87 characters ("entry 0" and 80 letters), so 400000 of them make over
    // 34.8 million bytes, above the 33554432 of two frames.
    const size_t count = 400000;
    entries.arrayHead(count);
    for (size_t i = 0; i < count; ++i) {
        std::string text = "entry " + std::to_string(i) + std::string(80, static_cast<char>('a' + i % 26));
        entries.string(text);
        expected.append(text);
    }
    core::WireBytes wire = entries.finish();
    ASSERT_GT(wire.size(), 2 * VKChannel::kMaxMessageBytes);
    // With several blocks, the sending has to cut pieces across block boundaries too.
    ASSERT_GT(wire.blocks().size(), 1u);
    Pair pair;
    bool delivered = false;
    auto writer = core::Thread::create("writer", [&] {
        delivered = pair.sender->send("finished", "result", wire) && pair.sender->send("after");
    });
    core::Dictionary message;
    std::string type;
    core::ErrorPtr error;
    ASSERT_EQ(pair.receiver->receive(message, type, &error), VKChannel::Status::Message) << error->description();
    EXPECT_EQ(type, "finished");
    EXPECT_EQ(message, (core::Dictionary{{"result", expected.build()}, {"type", "finished"}}));
    ASSERT_EQ(pair.receiver->receive(message, type, &error), VKChannel::Status::Message);
    EXPECT_EQ(type, "after") << "the next message follows the pieces";
    writer->join();
    EXPECT_TRUE(delivered);
}

TEST(VKChannel, MalformedPiecesEndTheChannel)
{
    auto wire = core::Wire::encode(core::Dictionary{{"type", "finished"}});
    // Neither half is a whole value: only joined in order do they decode to the message.
    std::vector<uint8_t> front(wire.begin(), wire.begin() + 3), back(wire.begin() + 3, wire.end());
    struct Case {
        const char* name;
        std::vector<core::Value> frames;
    };
    // Each row breaks one rule. The last decodes well, but to an array, which has no "type".
    const Case cases[] = {
        {"bytes that are not data", {core::Dictionary{{"type", VKChannel::kPieceType}, {"bytes", "text"}, {"last", true}}}},
        {"no last flag", {core::Dictionary{{"type", VKChannel::kPieceType}, {"bytes", core::Data(wire)}}}},
        {"pieces that do not decode", {piece({0xff, 0x00, 0x13}, true)}},
        {"a message between the pieces", {piece(front, false), core::Dictionary{{"type", "heartbeat"}}, piece(back, true)}},
        {"a piece inside pieces", {piece(core::Wire::encode(piece(wire, true)), true)}},
        {"joined pieces that are no message", {piece(core::Wire::encode(core::Array{1, 2}), true)}},
    };
    for (const auto& c : cases) {
        // A new pair for each case, so that no piece left over from one can affect the next.
        Pair pair;
        for (const auto& frame : c.frames)
            ASSERT_TRUE(pair.sender->sendValue(frame)) << c.name;
        // Frames already queued can still be read after this. Should the receiver wrongly accept
        // them, it would meet the end of the stream instead of waiting for ever.
        pair.sender->shutdown();
        core::Dictionary message;
        std::string type;
        core::ErrorPtr error;
        EXPECT_EQ(pair.receiver->receive(message, type, &error), VKChannel::Status::Failed) << c.name;
        EXPECT_TRUE(error) << c.name;
    }
}

TEST(VKChannel, PiecesOfTheSameMessageSentByHandJoin)
{
    Pair pair;
    core::Dictionary sent{{"type", "finished"}, {"n", 7}};
    auto wire = core::Wire::encode(sent);
    // One frame for each byte of the encoding, with "last" true only on the final one; a single
    // receive must take them all.
    for (size_t i = 0; i < wire.size(); ++i)
        ASSERT_TRUE(pair.sender->sendValue(piece({wire[i]}, i + 1 == wire.size())));
    core::Dictionary message;
    std::string type;
    core::ErrorPtr error;
    ASSERT_EQ(pair.receiver->receive(message, type, &error), VKChannel::Status::Message);
    EXPECT_EQ(message, sent);
}

// Without blocking: nothing yet, half a frame and a frame and a half are Pending until a whole message is
// there; then the end.
TEST(VKChannel, ReceivingWithoutBlockingWaitsForWholeMessages)
{
    Pair pair;
    core::Dictionary message;
    std::string type;
    core::ErrorPtr error;
    EXPECT_EQ(pair.receiver->receiveReady(message, type, &error), VKChannel::Status::Pending);

    std::vector<uint8_t> bytes = core::Wire::encode(core::Dictionary{{"type", "cancel"}});
    // The length is big-endian and this message is far below 256 bytes, so only the fourth byte is
    // not 0.
    std::vector<uint8_t> frame = {0, 0, 0, static_cast<uint8_t>(bytes.size())};
    frame.insert(frame.end(), bytes.begin(), bytes.end());
    std::vector<uint8_t> twice = frame;
    twice.insert(twice.end(), frame.begin(), frame.end());
    // Writes to the descriptor directly, past the channel's own framing, so that a frame can be
    // cut at any byte.
    auto write = [&](size_t from, size_t to) {
        ASSERT_EQ(::send(pair.sender->fd(), twice.data() + from, to - from, 0), static_cast<ssize_t>(to - from));
    };
    write(0, 3);   // not even the length
    EXPECT_EQ(pair.receiver->receiveReady(message, type, &error), VKChannel::Status::Pending);
    write(3, frame.size() + 2);   // the first whole, two bytes of the second
    ASSERT_EQ(pair.receiver->receiveReady(message, type, &error), VKChannel::Status::Message);
    EXPECT_EQ(type, "cancel");
    // The two bytes of the second frame are in the reader by now and must be kept for the next
    // call.
    EXPECT_EQ(pair.receiver->receiveReady(message, type, &error), VKChannel::Status::Pending);
    write(frame.size() + 2, twice.size());
    // Both messages have the same type; cleared, `type` can only be "cancel" again if the second
    // one set it.
    type.clear();
    ASSERT_EQ(pair.receiver->receiveReady(message, type, &error), VKChannel::Status::Message);
    EXPECT_EQ(type, "cancel");
    pair.sender->shutdown();
    // The end of the stream is told apart from an empty socket, which gave Pending above.
    EXPECT_EQ(pair.receiver->receiveReady(message, type, &error), VKChannel::Status::Closed);
}
