/*
 * Compares what WireWriter produces, from pieces, whole values or appended bytes, with
 * Wire::encode of the same value, which serves as the reference. writePieces feeds a value to the
 * writer head by head, and entries makes lists whose encoded size can be tuned to stay in one
 * block or spill into many. The tests then look at the blocks themselves: their sizes, reads
 * across their borders, cuts made by truncate, and sharing after append.
 */
#include <Core/Wire.h>
#include <Core/WireWriter.h>
#include <gtest/gtest.h>
#include <algorithm>
#include <limits>

using namespace core;

namespace {

// Writes a value through the writer's pieces (heads, keys, scalars), as a producer that never builds it does.
void writePieces(const Value& v, WireWriter& out)
{
    switch (v.kind()) {
    case ValueKind::Null: out.null(); break;
    case ValueKind::Boolean: out.boolean(*v.ifBoolean()); break;
    case ValueKind::Integer: out.integer(*v.ifInteger()); break;
    case ValueKind::Real: out.real(*v.ifReal()); break;
    case ValueKind::String: out.string(*v.ifString()); break;
    case ValueKind::Data: out.data(v.ifData()->bytes(), v.ifData()->size()); break;
    case ValueKind::Date: out.date(*v.ifDate()); break;
    case ValueKind::Array:
        out.arrayHead(v.ifArray()->size());
        for (const auto& item : *v.ifArray())
            writePieces(item, out);
        break;
    case ValueKind::Dictionary:
        out.dictionaryHead(v.ifDictionary()->size());
        // Goes through the dictionary in its own order, as WireEncoder::value does; another order
        // would give different bytes for an equal set of entries.
        for (const auto& [key, item] : *v.ifDictionary()) {
            out.key(key);
            writePieces(item, out);
        }
        break;
    }
}

Array entries(size_t count, size_t textBytes)
{
    MutableArray out;
    for (size_t i = 0; i < count; ++i)
        out.append(Dictionary{{"n", static_cast<int64_t>(i)}, {"text", std::string(textBytes, static_cast<char>('a' + i % 26))}});
    return out.build();
}

}

TEST(WireWriter, WritesWhatWireEncodesPieceByPieceAndWhole)
{
    const std::string longText(300, 'x');   // its length takes two bytes
    const std::vector<uint8_t> bytes(200, 7);
    // Scalars of every kind at the edges of their short forms, inside containers and alone.
    const Array scalars{nullptr, true, false, 0, 63, -64, 64, std::numeric_limits<int64_t>::min(),
                        std::numeric_limits<int64_t>::max(), -0.5, "", std::string(127, 'y'), std::string(128, 'y'),
                        longText, Data(bytes), Date::fromTimeIntervalSince1970(1798108551.25)};
    // Each scalar is tried alone as well as inside the array. 63 and -64 become 126 and 127 in
    // zigzag form and take one byte, while 64 becomes 128 and takes two.
    std::vector<Value> cases(scalars.begin(), scalars.end());
    cases.push_back(scalars);
    cases.push_back(Array{});
    cases.push_back(Dictionary{});
    cases.push_back(Dictionary{{"entries", Array{Dictionary{{"timestamp", "2026-12-21T10:35:51Z"}, {"fields", Dictionary{}}},
                                                 nullptr, Array{1, "two", 3.5}}},
                               {std::string(130, 'k'), longText}});
    // At about 54 bytes an entry this is some 162 KB: it fills the blocks of 4, 8, 16, 32 and 64
    // KiB and goes on in a sixth.
    cases.push_back(entries(3000, 40));   // several blocks
    for (const auto& v : cases) {
        const std::vector<uint8_t> expected = Wire::encode(v);
        WireWriter pieces;
        writePieces(v, pieces);
        // size() has to be read before finish(), which resets it to zero.
        EXPECT_EQ(pieces.size(), expected.size()) << v.description().substr(0, 80);
        EXPECT_EQ(pieces.finish().joined(), expected) << v.description().substr(0, 80);
        WireWriter whole;
        whole.value(v);
        EXPECT_EQ(whole.finish().joined(), expected) << v.description().substr(0, 80);
        EXPECT_EQ(WireBytes::of(v).joined(), expected);
    }
}

TEST(WireWriter, ALargeEncodingGrowsInBlocksAndDecodesBack)
{
    const Value value = entries(200000, 60);   // about 14 MB
    WireWriter out;
    writePieces(value, out);
    WireBytes bytes = out.finish();
    EXPECT_EQ(out.size(), 0u) << "finish leaves the writer empty";
    ASSERT_GT(bytes.blocks().size(), 3u);
    size_t total = 0;
    for (const auto& block : bytes.blocks()) {
        // Holds because no single write here is larger than kBlockBytes; a larger one would get a
        // block of its own size.
        EXPECT_LE(block.size, WireWriter::kBlockBytes);
        total += block.size;
    }
    EXPECT_EQ(total, bytes.size());
    EXPECT_EQ(bytes.joined(), Wire::encode(value));
    ErrorPtr error;
    EXPECT_EQ(bytes.decode(&error), value);
    EXPECT_EQ(error, nullptr);
    // A copy from the middle, across the blocks' borders.
    const size_t from = bytes.blocks()[0].size - 5;
    // The range starts 5 bytes before the end of the first block and is 8 MiB long, so it passes
    // several borders and still ends inside the encoding.
    std::vector<uint8_t> middle(2 * WireWriter::kBlockBytes);
    bytes.copy(from, middle.size(), middle.data());
    const std::vector<uint8_t> joined = bytes.joined();
    EXPECT_TRUE(std::equal(middle.begin(), middle.end(), joined.begin() + static_cast<ptrdiff_t>(from)));
}

TEST(WireWriter, TruncateDropsWhatWasWrittenAfterAPlaceInAnyBlock)
{
    // An entry begun and then dropped, whether the cut falls in the block being written, in a block sealed
    // since, or in bytes appended from elsewhere.
    const Value kept = entries(2, 10);
    struct Case {
        const char* name;
        size_t droppedEntries;   // written after the place and dropped
        size_t droppedText;
        bool appendFirst;
    };
    const Case cases[] = {
        {"within the current block", 1, 10, false},
        {"back across sealed blocks", 3, 3u << 20, false},
        {"into appended bytes", 1, 10, true},
    };
    for (const auto& c : cases) {
        WireWriter out;
        // The count covers what remains at the end: the kept list, "after" and 7. The dropped
        // entries are never part of it.
        out.arrayHead(3);
        if (c.appendFirst) {
            WireWriter other;
            writePieces(kept, other);
            other.integer(5);   // two bytes, cut off below
            out.append(other.finish());
        } else {
            writePieces(kept, out);
        }
        // In the appended case the place is 2 bytes back, which cuts off the integer 5. The sealed
        // blocks then hold 2 + 50 bytes and the place is 50, so truncate takes the 50-byte block
        // off and puts it back as a view of 48.
        const size_t place = c.appendFirst ? out.size() - 2 : out.size();
        writePieces(entries(c.droppedEntries, c.droppedText), out);
        out.truncate(place);
        // Writing goes on after the cut, which shows that the writer is still usable and that new
        // bytes land right behind the kept ones.
        out.string("after");
        out.integer(7);
        const Value expected = Array{kept, "after", 7};
        EXPECT_EQ(out.finish().joined(), Wire::encode(expected)) << c.name;
    }
}

TEST(WireWriter, AppendedBytesAreSharedNotCopied)
{
    WireWriter inner;
    writePieces(entries(10, 5), inner);
    WireBytes part = inner.finish();
    WireWriter outer;
    outer.dictionaryHead(1);
    outer.key("entries");
    // append seals the block holding the head and key first, so the shared block follows them in
    // order.
    outer.append(part);
    WireBytes whole = outer.finish();
    EXPECT_EQ(whole.joined(), Wire::encode(Dictionary{{"entries", entries(10, 5)}}));
    // Equal bytes would not tell sharing from copying, so the block pointers are compared. The ten
    // short entries fit in one block, hence blocks()[0] is the whole part.
    bool shared = false;
    for (const auto& block : whole.blocks())
        shared = shared || block.bytes == part.blocks()[0].bytes;
    EXPECT_TRUE(shared);
}
