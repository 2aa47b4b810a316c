/*
 * Checks Wire's encoding from both sides: values must come back exactly and match fixed byte
 * sequences, and bad input must give the right error code. The helpers build values and hostile
 * frames, and decodeOrFail stands for a decode that has to succeed. Global operator new and delete
 * are replaced for the whole program so that a MemoryBudget can measure the heap peak of one
 * decode. The counters behind it are shared globals, so only one MemoryBudget may be alive at a
 * time.
 */
#include <Core/ValueExactness_test.h>
#include <Core/Wire.h>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <malloc.h>
#include <new>

// Counts the bytes this test program holds on the heap, and their peak while a MemoryBudget watches.
namespace {
// Allocations are counted only while this is set, so test setup and reporting outside a
// MemoryBudget do not enter the figures.
std::atomic<bool> g_counting{false};
std::atomic<int64_t> g_live{0};
std::atomic<int64_t> g_peak{0};

void* countedAllocation(size_t size)
{
    // operator new must return a non-null pointer even for size 0, where malloc may return null,
    // so at least one byte is requested.
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    if (g_counting.load(std::memory_order_relaxed)) {
        // The usable size is counted rather than the requested one, because countedRelease can ask
        // for the same figure from the pointer alone and the two cancel out.
        int64_t live = g_live += static_cast<int64_t>(malloc_usable_size(p));
        int64_t peak = g_peak.load(std::memory_order_relaxed);
        // A failed exchange reloads `peak` with the current value, so the loop ends either when
        // this thread stores its count or when another has already recorded one at least as high.
        while (live > peak && !g_peak.compare_exchange_weak(peak, live)) {
        }
    }
    return p;
}

void countedRelease(void* p)
{
    // The size must be read before the free, after which the pointer may no longer be queried.
    if (p && g_counting.load(std::memory_order_relaxed))
        g_live -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}
}

// The plain, array and sized forms are replaced together, so a block obtained from malloc here is
// also released through free, whichever form of delete is chosen. The size passed to the sized
// forms is not needed.
void* operator new(size_t size) { return countedAllocation(size); }
void* operator new[](size_t size) { return countedAllocation(size); }
void operator delete(void* p) noexcept { countedRelease(p); }
void operator delete[](void* p) noexcept { countedRelease(p); }
void operator delete(void* p, size_t) noexcept { countedRelease(p); }
void operator delete[](void* p, size_t) noexcept { countedRelease(p); }

using namespace core;
using core::testing::exactDifference;

namespace {

using Bytes = std::vector<uint8_t>;

Value decodeOrFail(const Bytes& bytes, DecodeLimits limits = {})
{
    ErrorPtr error;
    Value v = Wire::decode(bytes, &error, limits);
    EXPECT_EQ(error, nullptr) << (error ? error->description() : "");
    return v;
}

// The innermost empty array counts as a level, so the loop starts at 1: depth 1 gives [] and depth
// 3 gives [[[]]]. Depth 0 gives the same as 1.
Value nestedArrays(size_t depth)
{
    Value v = Array{};
    for (size_t i = 1; i < depth; ++i)
        v = Array{v};
    return v;
}

// The peak of heap bytes allocated between construction and peakBytes(); frees of older blocks may make
// the live count go below zero, which only lowers the peak.
class MemoryBudget {
public:
    MemoryBudget()
    {
        // Both counters are cleared before counting is switched on, so the peak starts from zero
        // for this object.
        g_live = 0;
        g_peak = 0;
        g_counting = true;
    }
    ~MemoryBudget() { g_counting = false; }
    int64_t peakBytes() const { return g_peak.load(); }
};

// Seven bits a byte, lowest first, with the high bit set on all but the last: 300 becomes 0xac
// 0x02. It is written separately from WireEncoder so that frames can declare counts no real value
// has.
void appendVarint(Bytes& out, uint64_t v)
{
    while (v >= 0x80) {
        out.push_back(static_cast<uint8_t>(v) | 0x80);
        v >>= 7;
    }
    out.push_back(static_cast<uint8_t>(v));
}

// `levels` containers nested through their first element, each declaring as many elements as bytes remain
// in a frame of `size` bytes; the innermost one is filled with `filler` bytes (one value each).
Bytes amplifyingFrame(size_t size, size_t levels, uint8_t containerTag, uint8_t filler)
{
    Bytes out;
    for (size_t i = 0; i < levels; ++i) {
        out.push_back(containerTag);
        // For the first level of a 262144-byte frame this is 262144 - 1 - 3 = 262140, exactly the
        // bytes that follow the count. The frame must be large enough for the subtraction not to
        // wrap.
        size_t left = size - out.size() - 3;   // after a three-byte count
        Bytes count;
        // A dictionary entry takes at least two bytes, a key length and a one-byte value, so half
        // the remaining bytes is the largest count that could still fit.
        appendVarint(count, containerTag == 0x09 ? left / 2 : left);
        // The count must take exactly three bytes for `left` to be right. A shorter varint is
        // padded with zero groups, and the high bits set below keep the first two bytes marked as
        // continued without changing the number.
        count.resize(3, 0);
        count[0] |= 0x80;
        count[1] |= 0x80;
        out.insert(out.end(), count.begin(), count.end());
        if (containerTag == 0x09)
            out.insert(out.end(), {0x01, static_cast<uint8_t>('a' + i % 26)});   // the key
    }
    out.resize(size, filler);
    return out;
}

// One value with nested containers, empty ones, text beyond ASCII and data with a zero byte, used
// for the round trip and then cut at each byte by EveryTruncationFails.
Value sessionLikeRecord()
{
    return Dictionary{
        {"$class", "DADeviceState"},
        {"phase", 4},
        {"suiteName", "Basic \xE2\x9C\x93"},
        {"progress", 0.25},
        {"sessionSettings", Dictionary{{"displayDeviceIdentifier", true}, {"deviceIdentifier", "W-01"}}},
        {"history", Array{Dictionary{{"testSuiteName", "A"}, {"date", Date::fromTimeIntervalSince1970(1.5e9 + 0.125)},
                                     {"skipped", false}}}},
        {"errors", Array{}},
        {"blob", Data::fromString(std::string("\0\x01\xff", 3))},
        {"timestamp", std::numeric_limits<int64_t>::max()},
    };
}

}

TEST(Wire, EveryKindRoundTripsExactly)
{
    MutableDictionary wide;   // large enough to be indexed, keys in no sorted order
    // 7919 and 1000 share no factor, so the 300 keys are distinct: key0, key919, key838 and so on.
    // Every third value is a real, some of them whole numbers such as 3.0 for i = 6, which must
    // not come back as integers.
    for (int i = 0; i < 300; ++i)
        wide.set("key" + std::to_string((i * 7919) % 1000), i % 3 ? Value(i) : Value(i * 0.5));
    const Value cases[] = {
        Value(),
        Value(true),
        Value(false),
        Value(0),
        Value(63),
        Value(64),
        Value(-64),
        Value(-65),
        Value(std::numeric_limits<int64_t>::min()),
        Value(std::numeric_limits<int64_t>::max()),
        Value(0.0),
        Value(-0.0),
        Value(2.0),   // a whole real stays a real
        Value(std::numeric_limits<double>::denorm_min()),
        Value(std::numeric_limits<double>::infinity()),
        Value(-std::numeric_limits<double>::infinity()),
        Value(std::nan("0x5a5a")),   // the bits of a NaN survive too
        Value(""),
        Value("h\xC3\xA9llo \xF0\x9F\x98\x80"),
        Value(std::string(300, 'x')),   // a length that takes two varint bytes
        Value(Data()),
        Value(Data::fromString(std::string("\0\0nul\0", 6))),
        Value(Date::fromTimeIntervalSince1970(0)),
        Value(Date::fromTimeIntervalSince1970(-86400.5)),
        Value(Date::fromTimeIntervalSince1970(1798022151.123456)),
        Value(Array{}),
        Value(Dictionary{}),
        Value(Array{Value(), Array{}, Dictionary{{"", Array{Array{}}}}}),
        Value(Dictionary{{"z", 1}, {"a", 2}, {"m", Dictionary{{"y", 1.0}, {"b", "t"}}}}),
        Value(wide.build()),
        nestedArrays(64),
        sessionLikeRecord(),
    };
    for (const Value& v : cases) {
        Bytes bytes = Wire::encode(v);
        Value back = decodeOrFail(bytes);
        // Comparing doubles with == would not do here: a NaN differs from itself, and -0.0 equals
        // 0.0.
        EXPECT_EQ(exactDifference(v, back), "") << v.description().substr(0, 80);
    }
}

TEST(Wire, ByteLayoutIsStable)
{
    // Other processes read these bytes: the layout must not drift.
    struct Case { Value v; Bytes bytes; };
    // The integer 64 is 128 in zigzag form, hence 0x80 0x01, and the smallest int64 becomes 2^64 -
    // 1, nine 0xff bytes and 0x01. Reals and dates are eight bytes, lowest first. Dictionary keys
    // carry a length but no string tag, and "b" stays ahead of "a" because entries are written in
    // their given order, not sorted.
    const Case cases[] = {
        {Value(), {0x00}},
        {Value(false), {0x01}},
        {Value(true), {0x02}},
        {Value(0), {0x03, 0x00}},
        {Value(-1), {0x03, 0x01}},
        {Value(1), {0x03, 0x02}},
        {Value(64), {0x03, 0x80, 0x01}},
        {Value(std::numeric_limits<int64_t>::min()),
         {0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x01}},
        {Value(1.0), {0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf0, 0x3f}},
        {Value("\xC3\xA9"), {0x05, 0x02, 0xc3, 0xa9}},
        {Value(Data::fromString(std::string("\0\xff", 2))), {0x06, 0x02, 0x00, 0xff}},
        {Value(Date::fromTimeIntervalSince1970(-2.0)), {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xc0}},
        {Value(Array{true, Value()}), {0x08, 0x02, 0x02, 0x00}},
        {Value(Dictionary{{"b", 1}, {"a", Array{}}}), {0x09, 0x02, 0x01, 'b', 0x03, 0x02, 0x01, 'a', 0x08, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Wire::encode(c.v), c.bytes) << c.v.description();
        // The fixed bytes are decoded too, so a change made to the encoder and decoder alike would
        // still be noticed.
        EXPECT_EQ(exactDifference(decodeOrFail(c.bytes), c.v), "") << c.v.description();
    }
    // encodeAppend must leave the bytes already in the buffer alone and write behind them.
    Bytes out = {0xAA};
    Wire::encodeAppend(Value(true), out);
    EXPECT_EQ(out, (Bytes{0xAA, 0x02}));
}

TEST(Wire, MalformedBytesGiveAnError)
{
    struct Case { const char* what; Bytes bytes; int64_t code; };
    // Nine varint bytes carry 63 bits, so a tenth may add only one: 0x01 there is 2^63, a valid
    // length that merely runs past the end, while 0x02 would be bit 64 and gives BadVarint. The
    // bytes ed a0 80 spell the surrogate U+D800, and 0xc0 can never occur in UTF-8. The huge array
    // count is 2^32 - 1.
    const Case cases[] = {
        {"nothing", {}, Wire::Truncated},
        {"unknown tag", {0x0a}, Wire::UnknownTag},
        {"unknown tag high", {0xff}, Wire::UnknownTag},
        {"unknown tag inside an array", {0x08, 0x01, 0x42}, Wire::UnknownTag},
        {"integer without body", {0x03}, Wire::Truncated},
        {"integer cut in its varint", {0x03, 0x80}, Wire::Truncated},
        {"varint past 64 bits", {0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x02}, Wire::BadVarint},
        {"varint of eleven bytes", {0x03, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00},
         Wire::BadVarint},
        {"real cut", {0x04, 0x00, 0x00, 0x00}, Wire::Truncated},
        {"date cut", {0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, Wire::Truncated},
        {"string length past the end", {0x05, 0x05, 'a', 'b'}, Wire::Truncated},
        {"string length of 2^63", {0x05, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, Wire::Truncated},
        {"data length past the end", {0x06, 0x02, 0x00}, Wire::Truncated},
        {"string not UTF-8", {0x05, 0x01, 0xff}, Wire::InvalidText},
        {"string with a surrogate", {0x05, 0x03, 0xed, 0xa0, 0x80}, Wire::InvalidText},
        {"array count past the end", {0x08, 0x03, 0x00, 0x00}, Wire::Truncated},
        {"array count huge", {0x08, 0xff, 0xff, 0xff, 0xff, 0x0f}, Wire::Truncated},
        {"dictionary count past the end", {0x09, 0x02, 0x01, 'a', 0x00}, Wire::Truncated},
        {"dictionary key cut", {0x09, 0x01, 0x03, 'a'}, Wire::Truncated},
        {"dictionary value missing", {0x09, 0x01, 0x01, 'a'}, Wire::Truncated},
        {"dictionary key not UTF-8", {0x09, 0x01, 0x01, 0xc0, 0x00}, Wire::InvalidText},
        {"dictionary key repeated", {0x09, 0x02, 0x01, 'a', 0x00, 0x01, 'a', 0x02}, Wire::DuplicateKey},
        {"bytes after the value", {0x00, 0x00}, Wire::TrailingBytes},
        {"bytes after a container", {0x08, 0x00, 0x08}, Wire::TrailingBytes},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        Value v = Wire::decode(c.bytes, &error);
        // ASSERT leaves the test at once, since the checks below dereference the error.
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->domain(), "core.wire") << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what << ": " << error->description();
        EXPECT_NE(error->localizedDescription().find("at byte "), std::string::npos) << error->description();
        // A failed decode gives back null, not the part that was read before the error.
        EXPECT_TRUE(v.isNull()) << c.what;
    }
}

TEST(Wire, EveryTruncationFails)
{
    Bytes bytes = Wire::encode(sessionLikeRecord());
    // No prefix can pass for a whole value, because the outer dictionary's count demands its last
    // entry. The prefixes that cut the three-byte character in "suiteName" must give Truncated as
    // well, not InvalidText, so the length has to be checked before the text.
    for (size_t n = 0; n < bytes.size(); ++n) {
        ErrorPtr error;
        Wire::decode(bytes.data(), n, &error);
        ASSERT_NE(error, nullptr) << "prefix of " << n << " of " << bytes.size() << " bytes";
        EXPECT_EQ(error->code(), Wire::Truncated) << error->description();
    }
}

TEST(Wire, LimitsBoundDepthAndSize)
{
    // 64 levels are the most the default limits allow; the 65 arrays below are one too many. The
    // dictionary in the next line is three levels deep, exactly its maxDepth.
    decodeOrFail(Wire::encode(nestedArrays(64)));
    decodeOrFail(Wire::encode(Dictionary{{"a", Array{Array{}}}}), {.maxBytes = 100, .maxDepth = 3});

    struct Case { const char* what; Bytes bytes; DecodeLimits limits; int64_t code; };
    // Each three bytes open a dictionary of one entry with an empty key, whose value is the next
    // dictionary. The input ends without a value, yet TooDeep is expected: the depth must be
    // checked on the way down, before the end is reached.
    Bytes deepDictionaries;
    for (int i = 0; i < 100000; ++i)
        deepDictionaries.insert(deepDictionaries.end(), {0x09, 0x01, 0x00});
    const Case cases[] = {
        {"65 arrays", Wire::encode(nestedArrays(65)), {}, Wire::TooDeep},
        {"100000 dictionaries, cut", deepDictionaries, {}, Wire::TooDeep},
        {"over a small depth", Wire::encode(Dictionary{{"a", Array{Array{}}}}), {.maxBytes = 100, .maxDepth = 2},
         Wire::TooDeep},
        {"over the size", Wire::encode(Value("12345")), {.maxBytes = 6, .maxDepth = 64}, Wire::TooLarge},
    };
    for (const auto& c : cases) {
        ErrorPtr error;
        Wire::decode(c.bytes, &error, c.limits);
        ASSERT_NE(error, nullptr) << c.what;
        EXPECT_EQ(error->code(), c.code) << c.what << ": " << error->description();
    }
    // "12345" takes 7 bytes, a tag, a length and five characters, so a maxBytes of 7 is accepted
    // where 6 was refused: the limit is inclusive.
    decodeOrFail(Wire::encode(Value("12345")), {.maxBytes = 7, .maxDepth = 64});
}

TEST(Wire, DeclaredCountsDoNotAmplifyMemory)
{
    // Memory of a decode stays within a small multiple of its input, whatever the counts claim: a Value is
    // some 40 bytes, so an array of one-byte nulls already costs 40 times its bytes.
    struct Case { const char* what; Bytes bytes; bool complete; };
    const size_t size = 256 << 10;
    // Only the single array of nulls holds as many elements as it declares. In the nested frames
    // the innermost container uses up the bytes that the outer ones also claimed.
    const Case cases[] = {
        {"32 nested arrays declaring every byte left, nulls inside", amplifyingFrame(size, 32, 0x08, 0x00), false},
        {"64 nested arrays declaring every byte left, arrays inside", amplifyingFrame(size, 64, 0x08, 0x08), false},
        {"32 nested dictionaries declaring every byte left", amplifyingFrame(size, 32, 0x09, 0x00), false},
        {"one array of nulls filling the frame (the cost of a real value)", amplifyingFrame(size, 1, 0x08, 0x00),
         true},
        {"an array of 2^20 declared elements, cut short", [] {
             // At some 40 bytes a Value, room reserved for the declared 2^20 elements would be
             // about 40 MiB, well over the budget, though only 1000 elements follow.
             Bytes b{0x08};
             appendVarint(b, 1 << 20);
             b.resize(b.size() + 1000, 0x01);
             return b;
         }(), false},
    };
    // 64 * 256 KiB + 1 MiB = 17 MiB. The honest array of nulls needs about 10 MiB; if each of 32
    // nested arrays reserved that much for its claim, the peak would be near 320 MiB.
    const int64_t budget = 64 * static_cast<int64_t>(size) + (1 << 20);
    for (const auto& c : cases) {
        int64_t peak = 0;
        {
            // The watch starts after the frames are built and ends with this scope, so neither
            // they nor the failure message below are counted. `peak` lives outside to carry the
            // figure out.
            MemoryBudget watch;
            ErrorPtr error;
            Value v = Wire::decode(c.bytes, &error);
            EXPECT_EQ(error == nullptr, c.complete) << c.what;
            peak = watch.peakBytes();
        }
        EXPECT_LE(peak, budget) << c.what << ": peak " << peak << " bytes for " << c.bytes.size() << " bytes";
    }
}

TEST(Wire, DatesOutsideTheYearsZeroTo9999AreRefused)
{
    // NaN is listed because it compares false with both bounds, so a check written only as "below
    // the earliest or above the latest" would let it through.
    const double cases[] = {1e300, -1e300, std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), Date::kLatestSeconds + 1,
                            Date::kEarliestSeconds - 1};
    for (double seconds : cases) {
        Date date = Date::fromTimeIntervalSince1970(seconds);
        EXPECT_FALSE(date.isRepresentable()) << seconds;
        EXPECT_EQ(date.iso8601(), "invalid date") << seconds;
        ErrorPtr error;
        // Encoding such a date succeeds and the refusal comes from decode. The position it reports
        // is byte 1, where the eight bytes of the number begin after the tag.
        Value v = Wire::decode(Wire::encode(Value(date)), &error);
        ASSERT_NE(error, nullptr) << seconds;
        EXPECT_EQ(error->code(), Wire::DateOutOfRange) << seconds;
        EXPECT_NE(error->localizedDescription().find("at byte 1:"), std::string::npos) << error->description();
        // JSON has no form for such a date, so null is written in its place and the output stays
        // valid.
        EXPECT_EQ(Json::write(Value(Array{Value(date)})), "[null]") << seconds;
    }
    struct Edge { double seconds; const char* text; };
    // Both bounds belong to the accepted range. The fraction appears in the text only when there
    // is one: .999 at the latest date, none at the other two.
    const Edge edges[] = {{Date::kEarliestSeconds, "0000-01-01T00:00:00Z"},
                          {Date::kLatestSeconds, "9999-12-31T23:59:59.999Z"},
                          {0, "1970-01-01T00:00:00Z"}};
    for (const auto& e : edges) {
        Date date = Date::fromTimeIntervalSince1970(e.seconds);
        EXPECT_EQ(decodeOrFail(Wire::encode(Value(date))), Value(date)) << e.text;
        EXPECT_EQ(date.iso8601(), e.text);
    }
}
