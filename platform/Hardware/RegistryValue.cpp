/*
 * Builds registry values from profile nodes and turns them into raw bytes or core values. A value
 * is a tagged record: the static makers set the kind and the member that goes with it, and the
 * readers look at the kind before they use that member. fromProfile calls itself for nested arrays
 * and objects, so a profile becomes a tree of values, and toValue walks such a tree the same way.
 * Containers sit behind shared pointers to const contents, so copies of a value share them.
 */
#include <Hardware/RegistryValue.h>

#include <cstring>
#include <limits>

namespace hw {

namespace {

// The number of code points of UTF-8 text (a stray byte counts as one).
size_t characterCount(const std::string& text)
{
    size_t n = 0;
    // Continuation bytes have 10 as their top two bits and are left out, so C3 A9 (é) counts once,
    // for its lead byte.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

// In UTF-8 the code points 0x80 to 0xFF are two bytes led by C2 or C3. Another lead byte, or a
// lead without a continuation byte after it, fails the whole text instead of dropping a character.
// Empty text gives an empty vector, which is not the same as nullopt.
std::optional<std::vector<uint8_t>> latin1(const std::string& text)
{
    std::vector<uint8_t> out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
        } else if ((c == 0xC2 || c == 0xC3) && i + 1 < text.size() &&
                   (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
            // The low two bits of the lead become the top two of the result: C3 A9 gives (3 << 6)
            // | 0x29 = 0xE9.
            out.push_back(static_cast<uint8_t>(((c & 0x03) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F)));
            ++i;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

struct IntegerTag {
    const char* name;
    int width;
    bool isSigned;
};

constexpr IntegerTag kIntegerTags[] = {
    {"uint8", 1, false}, {"uint16", 2, false}, {"uint32", 4, false}, {"uint64", 8, false},
    {"sint8", 1, true},  {"sint16", 2, true},  {"sint32", 4, true},  {"sint64", 8, true},
};

}

RegistryValue RegistryValue::data(core::Data bytes)
{
    RegistryValue v;
    v.m_kind = Kind::Data;
    v.m_data = std::move(bytes);
    return v;
}

RegistryValue RegistryValue::string(std::string text)
{
    RegistryValue v;
    v.m_kind = Kind::String;
    v.m_string = std::move(text);
    return v;
}

RegistryValue RegistryValue::boolean(bool value)
{
    RegistryValue v;
    v.m_kind = Kind::Boolean;
    v.m_boolean = value;
    v.m_width = 1;
    return v;
}

// A width other than 1, 2, 4 or 8 becomes 8. The value is stored as given, so keeping it within
// the range of its width is up to the caller; fromProfile checks that before it calls this.
RegistryValue RegistryValue::integer(int64_t value, int width, bool isSigned)
{
    RegistryValue v;
    v.m_kind = Kind::Integer;
    v.m_width = (width == 1 || width == 2 || width == 4 || width == 8) ? width : 8;
    v.m_signed = isSigned;
    v.m_integer = value;
    return v;
}

RegistryValue RegistryValue::real(double value, int width)
{
    RegistryValue v;
    v.m_kind = Kind::Float;
    v.m_width = width == 4 ? 4 : 8;
    // Rounding to float here makes m_real hold exactly what four bytes can hold, so toValue,
    // rawBytes and comparison agree. For example, 0.1 is stored as about 0.100000001.
    v.m_real = width == 4 ? static_cast<double>(static_cast<float>(value)) : value;
    return v;
}

RegistryValue RegistryValue::dictionary(Entries entries)
{
    RegistryValue v;
    v.m_kind = Kind::Dictionary;
    v.m_entries = std::make_shared<const Entries>(std::move(entries));
    return v;
}

RegistryValue RegistryValue::array(std::vector<RegistryValue> values)
{
    RegistryValue v;
    v.m_kind = Kind::Array;
    v.m_elements = std::make_shared<const std::vector<RegistryValue>>(std::move(values));
    return v;
}

const char* RegistryValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Data: return "data";
    case Kind::String: return "string";
    case Kind::Boolean: return "boolean";
    case Kind::Integer: return "integer";
    case Kind::Float: return "float";
    case Kind::Dictionary: return "dictionary";
    case Kind::Array: return "array";
    }
    return "unknown";
}

size_t RegistryValue::size() const
{
    switch (m_kind) {
    case Kind::Data: return m_data.size();
    case Kind::String: return characterCount(m_string);
    case Kind::Boolean: return 1;
    case Kind::Integer:
    case Kind::Float: return static_cast<size_t>(m_width);
    case Kind::Dictionary:
    case Kind::Array: return 0;
    }
    return 0;
}

std::optional<std::vector<uint8_t>> RegistryValue::rawBytes() const
{
    switch (m_kind) {
    case Kind::Data: return m_data.vector();
    case Kind::String: return latin1(m_string);
    case Kind::Boolean: return std::vector<uint8_t>{static_cast<uint8_t>(m_boolean ? 1 : 0)};
    case Kind::Integer: {
        std::vector<uint8_t> out(static_cast<size_t>(m_width));
        uint64_t bits = static_cast<uint64_t>(m_integer);
        // Shifting yields the lowest byte first whatever the host's byte order. A 2-byte -2 has
        // the bits FF..FFFE, so the bytes are FE FF; the higher ones are cut off.
        for (int i = 0; i < m_width; ++i)
            out[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
        return out;
    }
    case Kind::Float: {
        std::vector<uint8_t> out(static_cast<size_t>(m_width));
        // m_real is a double, so a 4-byte value must go back to float before its bytes are copied.
        // Nothing is lost, since real() already rounded it.
        if (m_width == 4) {
            float f = static_cast<float>(m_real);
            std::memcpy(out.data(), &f, 4);
        } else {
            std::memcpy(out.data(), &m_real, 8);
        }
        return out;
    }
    case Kind::Dictionary:
    case Kind::Array: return std::nullopt;
    }
    return std::nullopt;
}

// Width and signedness do not survive this: a uint8 5 and a sint64 5 both become the same integer.
// Containers are rebuilt element by element, at every depth.
core::Value RegistryValue::toValue() const
{
    switch (m_kind) {
    case Kind::Data: return m_data;
    case Kind::String: return m_string;
    case Kind::Boolean: return m_boolean;
    case Kind::Integer: return m_integer;
    case Kind::Float: return m_real;
    case Kind::Dictionary: {
        core::MutableDictionary out;
        for (const auto& [key, value] : *m_entries)
            out.set(key, value.toValue());
        return out.build();
    }
    case Kind::Array: {
        core::MutableArray out;
        for (const auto& value : *m_elements)
            out.append(value.toValue());
        return out.build();
    }
    }
    return {};
}

// A returned pointer refers to what this value holds, so it must not be kept beyond the value.
const core::Data* RegistryValue::ifData() const { return m_kind == Kind::Data ? &m_data : nullptr; }
const std::string* RegistryValue::ifString() const { return m_kind == Kind::String ? &m_string : nullptr; }
std::optional<bool> RegistryValue::ifBoolean() const
{
    return m_kind == Kind::Boolean ? std::optional<bool>(m_boolean) : std::nullopt;
}
std::optional<int64_t> RegistryValue::ifInteger() const
{
    return m_kind == Kind::Integer ? std::optional<int64_t>(m_integer) : std::nullopt;
}
std::optional<double> RegistryValue::ifFloat() const
{
    return m_kind == Kind::Float ? std::optional<double>(m_real) : std::nullopt;
}
const RegistryValue::Entries* RegistryValue::ifDictionary() const
{
    return m_kind == Kind::Dictionary ? m_entries.get() : nullptr;
}
const std::vector<RegistryValue>* RegistryValue::ifArray() const
{
    return m_kind == Kind::Array ? m_elements.get() : nullptr;
}

// Searches in order and returns a copy of the first match, so with duplicate keys the earliest
// wins. A value that is not a dictionary has no members and gives nullopt.
std::optional<RegistryValue> RegistryValue::member(std::string_view key) const
{
    if (const Entries* entries = ifDictionary())
        for (const auto& [k, v] : *entries)
            if (k == key)
                return v;
    return std::nullopt;
}

// Equality is strict about type: a uint8 5 differs from a uint32 5 by width, and from a sint8 5 by
// signedness. Dictionaries compare as ordered lists, so the same entries in another order are
// unequal.
bool RegistryValue::operator==(const RegistryValue& other) const
{
    if (m_kind != other.m_kind || m_width != other.m_width)
        return false;
    switch (m_kind) {
    case Kind::Data: return m_data == other.m_data;
    case Kind::String: return m_string == other.m_string;
    case Kind::Boolean: return m_boolean == other.m_boolean;
    case Kind::Integer: return m_integer == other.m_integer && m_signed == other.m_signed;
    case Kind::Float: return m_real == other.m_real;
    case Kind::Dictionary: return *m_entries == *other.m_entries;
    case Kind::Array: return *m_elements == *other.m_elements;
    }
    return false;
}

// An object with one key is tried as a typed value first, and becomes a plain dictionary when the
// key is no known tag. Errors are raised through the nodes, which know their path in the profile.
RegistryValue RegistryValue::fromProfile(const ProfileNode& node)
{
    const core::Value& v = node.value();
    switch (v.kind()) {
    case core::ValueKind::String: return string(*v.ifString());
    case core::ValueKind::Boolean: return boolean(*v.ifBoolean());
    // Width and sign are spelled out because the defaults of integer() are 4 bytes, unsigned.
    case core::ValueKind::Integer: return integer(*v.ifInteger(), 8, true);
    case core::ValueKind::Real: return real(*v.ifReal(), 8);
    case core::ValueKind::Array: {
        std::vector<RegistryValue> values;
        node.forEachElement([&](const ProfileNode& element) { values.push_back(fromProfile(element)); });
        return array(std::move(values));
    }
    case core::ValueKind::Dictionary: break;
    // This has to leave the function by throwing: the code after the switch dereferences
    // ifDictionary(), which needs an object.
    default: node.fail(std::string("expected a registry value, found ") + core::kindName(v.kind()));
    }

    const core::Dictionary& object = *v.ifDictionary();
    if (object.size() == 1) {
        const std::string& tag = object.begin()->first;
        ProfileNode inner = node.member(tag);
        // The outer node is read here, not `inner`, since node.data() takes the whole tagged
        // object and tells base64 from hex by its key.
        if (tag == "data" || tag == "hex")
            return data(node.data());
        if (tag == "string")
            return string(inner.string());
        if (tag == "cstring" || tag == "cstrings") {
            // Device-tree style text: each name's bytes followed by a zero byte.
            std::vector<uint8_t> bytes;
            auto add = [&](const ProfileNode& text) {
                std::string s = text.string();
                // The zero byte marks where a name ends, so one inside a name would split it in
                // two for a reader of the list.
                if (s.find('\0') != std::string::npos)
                    text.fail("a name cannot hold a zero byte");
                bytes.insert(bytes.end(), s.begin(), s.end());
                bytes.push_back(0);
            };
            if (tag == "cstring")
                add(inner);
            else
                inner.forEachElement(add);
            return data(core::Data(std::move(bytes)));
        }
        if (tag == "bool")
            return boolean(inner.boolean());
        if (tag == "float32")
            return real(inner.number(), 4);
        if (tag == "float64")
            return real(inner.number(), 8);
        // This tag lets a real dictionary have a single key that looks like a tag: {"dict":
        // {"data": 1}} is a dictionary with the integer 1 under "data". The members are still read
        // by fromProfile, so typed values work inside it.
        if (tag == "dict") {
            Entries entries;
            inner.forEachMember([&](const std::string& key, const ProfileNode& member) {
                entries.emplace_back(key, fromProfile(member));
            });
            return dictionary(std::move(entries));
        }
        for (const auto& t : kIntegerTags) {
            if (tag != t.name)
                continue;
            // The limits follow from the width: sint8 gives -(1 << 7) = -128 to 127, and uint32
            // gives 0 to (1 << 32) - 1 = 4294967295. Width 8 is set apart because such shifts
            // would overflow int64_t. Values travel as int64_t, so uint64 ends at INT64_MAX.
            int64_t lowest, highest;
            if (t.isSigned) {
                lowest = t.width == 8 ? INT64_MIN : -(int64_t(1) << (8 * t.width - 1));
                highest = t.width == 8 ? INT64_MAX : (int64_t(1) << (8 * t.width - 1)) - 1;
            } else {
                lowest = 0;
                highest = t.width == 8 ? INT64_MAX : (int64_t(1) << (8 * t.width)) - 1;
            }
            return integer(inner.integer(lowest, highest), t.width, t.isSigned);
        }
    }
    // Reached by objects with no key, with several keys, or with one unknown key. Tags count for
    // nothing among several keys: {"data": 1, "hex": 2} has two integer members.
    Entries entries;
    node.forEachMember([&](const std::string& key, const ProfileNode& member) {
        entries.emplace_back(key, fromProfile(member));
    });
    return dictionary(std::move(entries));
}

}
