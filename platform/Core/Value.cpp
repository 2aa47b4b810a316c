/*
 * Implements the value type and its containers: comparison, lenient conversion, text form and
 * building. Data, Array and Dictionary each hold a shared pointer to constant contents, so a copy
 * costs a pointer and comparison can stop early when the pointers match. Dictionary settles
 * repeated keys once, while its storage is constructed, and lookups afterwards only read.
 * Descriptions recurse from a container into its values and back, each level indenting the
 * finished text of the level below. The mutable builders keep their own vectors, which build()
 * copies into a new container.
 */
#include <Core/Value.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

namespace core {

// The order of ValueKind must match the alternatives of the variant in Value, because kind() casts
// the variant's index.
const char* kindName(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Null: return "null";
    case ValueKind::Boolean: return "boolean";
    case ValueKind::Integer: return "integer";
    case ValueKind::Real: return "real";
    case ValueKind::String: return "string";
    case ValueKind::Data: return "data";
    case ValueKind::Date: return "date";
    case ValueKind::Array: return "array";
    case ValueKind::Dictionary: return "dictionary";
    }
    return "unknown";
}

// ---- Data

Data::Data() : m_bytes(std::make_shared<const std::vector<uint8_t>>()) {}
Data::Data(std::vector<uint8_t> bytes) : m_bytes(std::make_shared<const std::vector<uint8_t>>(std::move(bytes))) {}
Data::Data(const void* bytes, size_t size)
    : m_bytes(std::make_shared<const std::vector<uint8_t>>(static_cast<const uint8_t*>(bytes),
                                                           static_cast<const uint8_t*>(bytes) + size))
{
}

Data Data::fromString(std::string_view text) { return Data(text.data(), text.size()); }

std::string Data::description() const
{
    static const char* hex = "0123456789abcdef";
    std::string out = "<";
    // A space goes before every fourth byte except the first, so the bytes 1 to 5 read "<01020304
    // 05>".
    for (size_t i = 0; i < size(); ++i) {
        if (i && i % 4 == 0)
            out += ' ';
        out += hex[bytes()[i] >> 4];
        out += hex[bytes()[i] & 15];
    }
    out += '>';
    return out;
}

// ---- Array

namespace {
const std::shared_ptr<const std::vector<Value>>& emptyValues()
{
    // Never destroyed: threads still running at process exit may copy an empty array.
    static const auto* empty = new std::shared_ptr<const std::vector<Value>>(std::make_shared<const std::vector<Value>>());
    return *empty;
}

std::string quoted(const std::string& s)
{
    // The parameter is unsigned char because isalnum is undefined for negative values. Bytes from
    // 0x80 up count as plain, so accented words stay unquoted, while an empty string must be
    // quoted to be visible.
    bool plain = !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '_' || c == '.' || c == '-' || c == '/' || c >= 0x80;
    });
    if (plain)
        return s;
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    out += '"';
    return out;
}

std::string nestedDescription(const Value& v)
{
    if (auto* s = v.ifString())
        return quoted(*s);
    return v.description();
}

std::string indentLines(const std::string& text)
{
    // Newlines inside strings were already escaped by quoted, so only layout newlines gain the
    // indent. Text nested two levels deep passes through here twice and ends up eight spaces in.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n')
            out += "    ";
    }
    return out;
}
}

// Default arrays share one vector and so are identical to each other; an array built from an empty
// list has its own vector and is only equal to them.
Array::Array() : m_values(emptyValues()) {}
Array::Array(std::initializer_list<Value> values) : m_values(std::make_shared<const std::vector<Value>>(values)) {}
Array::Array(std::vector<Value> values) : m_values(std::make_shared<const std::vector<Value>>(std::move(values))) {}

size_t Array::size() const { return m_values->size(); }
// Throws std::out_of_range past the end, unlike the builder's unchecked operator[].
const Value& Array::operator[](size_t index) const { return m_values->at(index); }
std::optional<Value> Array::at(size_t index) const
{
    if (index >= m_values->size())
        return std::nullopt;
    return (*m_values)[index];
}
std::vector<Value>::const_iterator Array::begin() const { return m_values->begin(); }
std::vector<Value>::const_iterator Array::end() const { return m_values->end(); }
const std::vector<Value>& Array::values() const { return *m_values; }
bool Array::contains(const Value& value) const
{
    return std::find(m_values->begin(), m_values->end(), value) != m_values->end();
}
bool Array::operator==(const Array& other) const { return isIdentical(other) || *m_values == *other.m_values; }

std::string Array::description() const
{
    if (empty())
        return "(\n)";
    std::string out = "(";
    for (size_t i = 0; i < size(); ++i) {
        out += i ? ",\n    " : "\n    ";
        out += indentLines(nestedDescription((*m_values)[i]));
    }
    out += "\n)";
    return out;
}

// ---- Dictionary

struct Dictionary::Storage {
    std::vector<Entry> entries;
    // The views point at key characters held in `entries`, and a short string keeps those inside
    // the string object itself. No key may move or change once it is indexed.
    std::unordered_map<std::string_view, size_t> index;   // views into `entries`, built for larger dictionaries

    // Below this count a lookup scans the entries. The index then stays empty, which is how find
    // knows to scan.
    static constexpr size_t kIndexThreshold = 12;

    explicit Storage(std::vector<Entry> input) : entries(std::move(input))
    {
        if (entries.size() < kIndexThreshold) {
            mergeRepeatedKeysFrom(1);
            return;
        }
        // Index while checking for repeats: decoders build large dictionaries that seldom repeat a key.
        index.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!index.emplace(entries[i].first, i).second) {
                // Merging moves keys that the index views, so the index is dropped first and
                // rebuilt afterwards. It may stay empty: 12 entries with one repeat leave 11,
                // below the threshold.
                index.clear();
                mergeRepeatedKeysFrom(i);
                buildIndex();
                return;
            }
        }
    }

    // A later entry with the key of an earlier one replaces that one's value and is dropped.
    void mergeRepeatedKeysFrom(size_t start)
    {
        // The caller guarantees that the keys before `start` are distinct. With no entries and a
        // start of 1, going on would erase from beyond the end.
        if (start >= entries.size())
            return;
        std::unordered_map<std::string_view, size_t> seen;
        bool hashed = entries.size() >= kIndexThreshold;
        if (hashed)
            for (size_t i = 0; i < start; ++i)
                seen.emplace(entries[i].first, i);
        // Entries before `kept` are final and have distinct keys. With keys a, b, a, c and a start
        // of 1, b stays, the second a hands its value to slot 0, c moves down to slot 2, and the
        // last slot is erased.
        size_t kept = start;
        for (size_t i = start; i < entries.size(); ++i) {
            // Equal to `kept` means that no earlier entry has this key.
            size_t earlier = kept;
            if (hashed) {
                if (auto it = seen.find(entries[i].first); it != seen.end())
                    earlier = it->second;
            } else {
                for (size_t j = 0; j < kept; ++j)
                    if (entries[j].first == entries[i].first) {
                        earlier = j;
                        break;
                    }
            }
            if (earlier < kept) {
                entries[earlier].second = std::move(entries[i].second);
                continue;
            }
            // Skipped when the slots coincide, since moving a string onto itself may lose its
            // contents.
            if (kept != i)
                entries[kept] = std::move(entries[i]);
            // The view is taken from the slot the key has moved to; the slot it came from no
            // longer holds it. Slots below `kept` get new values but keep their keys, so earlier
            // views stay good.
            if (hashed)
                seen.emplace(entries[kept].first, kept);
            ++kept;
        }
        entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(kept), entries.end());
    }

    void buildIndex()
    {
        if (entries.size() < kIndexThreshold)
            return;
        index.reserve(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
            index.emplace(entries[i].first, i);
    }

    // The result points into `entries` and lasts only as long as some Dictionary shares this
    // storage.
    const Value* find(std::string_view key) const
    {
        if (!index.empty()) {
            auto it = index.find(key);
            return it == index.end() ? nullptr : &entries[it->second].second;
        }
        for (auto& e : entries)
            if (e.first == key)
                return &e.second;
        return nullptr;
    }
};

namespace {
const std::shared_ptr<const Dictionary::Storage>& emptyStorage()
{
    // Never destroyed: threads still running at process exit may copy an empty dictionary.
    static const auto* empty = new std::shared_ptr<const Dictionary::Storage>(
        std::make_shared<const Dictionary::Storage>(std::vector<Dictionary::Entry>{}));
    return *empty;
}
}

Dictionary::Dictionary() : m_storage(emptyStorage()) {}
Dictionary::Dictionary(std::initializer_list<Entry> entries)
    : m_storage(std::make_shared<const Storage>(std::vector<Entry>(entries)))
{
}
Dictionary::Dictionary(std::vector<Entry> entries) : m_storage(std::make_shared<const Storage>(std::move(entries))) {}

size_t Dictionary::size() const { return m_storage->entries.size(); }
const Value* Dictionary::find(std::string_view key) const { return m_storage->find(key); }
std::optional<Value> Dictionary::get(std::string_view key) const
{
    if (auto* v = find(key))
        return *v;
    return std::nullopt;
}
std::vector<std::string> Dictionary::keys() const
{
    std::vector<std::string> out;
    out.reserve(size());
    for (auto& e : m_storage->entries)
        out.push_back(e.first);
    return out;
}
const std::vector<Dictionary::Entry>& Dictionary::entries() const { return m_storage->entries; }
std::vector<Dictionary::Entry>::const_iterator Dictionary::begin() const { return m_storage->entries.begin(); }
std::vector<Dictionary::Entry>::const_iterator Dictionary::end() const { return m_storage->entries.end(); }

bool Dictionary::operator==(const Dictionary& other) const
{
    if (isIdentical(other))
        return true;
    if (size() != other.size())
        return false;
    // Keys are unique on both sides and the sizes match, so finding each of our keys in the other
    // proves that the key sets are the same.
    for (auto& [key, value] : m_storage->entries) {
        auto* theirs = other.find(key);
        if (!theirs || !(*theirs == value))
            return false;
    }
    return true;
}

std::string Dictionary::description() const
{
    if (empty())
        return "{\n}";
    std::string out = "{";
    for (auto& [key, value] : m_storage->entries) {
        out += "\n    ";
        out += quoted(key);
        out += " = ";
        out += indentLines(nestedDescription(value));
        out += ";";
    }
    out += "\n}";
    return out;
}

// ---- Value

namespace {
std::string realText(double d)
{
    if (std::isnan(d))
        return "nan";
    if (std::isinf(d))
        return d > 0 ? "inf" : "-inf";
    char buf[64];
    // Gives the shortest digits that read back as the same double, so 0.1 prints as "0.1" and 1.0
    // as "1", just like the integer. The buffer is well above the longest such text.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    (void)ec;
    return std::string(buf, end);
}

// Parses a number at the start of `s`, skipping leading blanks, as a string's numeric value would.
double leadingNumber(const std::string& s)
{
    const char* p = s.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n')
        ++p;
    char* end = nullptr;
    // strtod stops at the first character that does not fit, so "12abc" gives 12. If nothing fits,
    // it leaves `end` at `p`, which is turned into 0.
    double d = std::strtod(p, &end);
    return end == p ? 0 : d;
}

int64_t clampToInteger(double d)
{
    if (std::isnan(d))
        return 0;
    // The bound is 2^63, one more than INT64_MAX, which a double cannot hold exactly. Casting a
    // double outside the range is undefined, so these tests and the NaN test must come before the
    // cast. Inside the range the cast drops the fraction: -2.7 gives -2.
    if (d >= 9.2233720368547758e18)
        return INT64_MAX;
    if (d <= -9.2233720368547758e18)
        return INT64_MIN;
    return static_cast<int64_t>(d);
}
}

bool Value::boolValue() const
{
    switch (kind()) {
    case ValueKind::Boolean: return *ifBoolean();
    case ValueKind::Integer: return *ifInteger() != 0;
    case ValueKind::Real: return *ifReal() != 0;
    case ValueKind::String: {
        const std::string& s = *ifString();
        size_t i = s.find_first_not_of(" \t\n");
        if (i == std::string::npos)
            return false;
        char c = s[i];
        if (c == 'Y' || c == 'y' || c == 'T' || c == 't')
            return true;
        // Past an optional sign and leading zeros, the next character must be a digit from 1 to 9.
        // "-007" is true, while "0.5" is false because the scan stops at the point.
        if (c == '-' || c == '+')
            ++i;
        while (i < s.size() && s[i] == '0')
            ++i;
        return i < s.size() && s[i] >= '1' && s[i] <= '9';
    }
    default: return false;
    }
}

int64_t Value::integerValue() const
{
    switch (kind()) {
    case ValueKind::Boolean: return *ifBoolean() ? 1 : 0;
    case ValueKind::Integer: return *ifInteger();
    case ValueKind::Real: return clampToInteger(*ifReal());
    case ValueKind::String: {
        const std::string& s = *ifString();
        const char* p = s.c_str();
        while (*p == ' ' || *p == '\t' || *p == '\n')
            ++p;
        // from_chars accepts a minus but not a plus, so the plus is skipped by hand.
        if (*p == '+')
            ++p;
        int64_t out = 0;
        auto [end, ec] = std::from_chars(p, s.c_str() + s.size(), out);
        // `out` is left unset on overflow, so the sign in the text picks the limit.
        if (ec == std::errc::result_out_of_range)
            return *p == '-' ? INT64_MIN : INT64_MAX;
        return end == p ? 0 : out;
    }
    default: return 0;
    }
}

double Value::doubleValue() const
{
    switch (kind()) {
    case ValueKind::Boolean: return *ifBoolean() ? 1 : 0;
    case ValueKind::Integer: return static_cast<double>(*ifInteger());
    case ValueKind::Real: return *ifReal();
    case ValueKind::String: return leadingNumber(*ifString());
    // A date becomes seconds since 1970 here; integerValue and boolValue have no case for it and
    // give 0 and false.
    case ValueKind::Date: return ifDate()->timeIntervalSince1970();
    default: return 0;
    }
}

std::string Value::stringValue() const
{
    if (auto* s = ifString())
        return *s;
    return description();
}

bool Value::operator==(const Value& other) const
{
    if (isInteger() && other.isReal())
        return static_cast<double>(*ifInteger()) == *other.ifReal();
    if (isReal() && other.isInteger())
        return *ifReal() == static_cast<double>(*other.ifInteger());
    // Values of different kinds are unequal here, so true does not equal 1. Containers compare
    // through their own operator==.
    return m_v == other.m_v;
}

bool Value::isIdentical(const Value& other) const
{
    // Checked first so that the integer 1 and the real 1.0, equal under operator==, are not
    // identical.
    if (kind() != other.kind())
        return false;
    switch (kind()) {
    case ValueKind::Data: return ifData()->isIdentical(*other.ifData());
    case ValueKind::Array: return ifArray()->isIdentical(*other.ifArray());
    case ValueKind::Dictionary: return ifDictionary()->isIdentical(*other.ifDictionary());
    default: return *this == other;
    }
}

std::string Value::description() const
{
    switch (kind()) {
    case ValueKind::Null: return "<null>";
    case ValueKind::Boolean: return *ifBoolean() ? "1" : "0";
    case ValueKind::Integer: return std::to_string(*ifInteger());
    case ValueKind::Real: return realText(*ifReal());
    case ValueKind::String: return *ifString();
    case ValueKind::Data: return ifData()->description();
    case ValueKind::Date: return ifDate()->description();
    case ValueKind::Array: return ifArray()->description();
    case ValueKind::Dictionary: return ifDictionary()->description();
    }
    return {};
}

// ---- Builders

void MutableArray::insert(size_t index, Value value)
{
    // An index equal to the size is allowed and appends.
    if (index > m_values.size())
        throw std::out_of_range("MutableArray::insert past the end");
    m_values.insert(m_values.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
}

void MutableArray::removeAt(size_t index)
{
    if (index >= m_values.size())
        throw std::out_of_range("MutableArray::removeAt past the end");
    m_values.erase(m_values.begin() + static_cast<std::ptrdiff_t>(index));
}

MutableDictionary::MutableDictionary(const Dictionary& from) : m_entries(from.entries()) { reindex(); }

MutableDictionary::MutableDictionary(const MutableDictionary& other) : m_entries(other.m_entries) { reindex(); }

MutableDictionary& MutableDictionary::operator=(const MutableDictionary& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        reindex();
    }
    return *this;
}

// Restores the rule that m_index maps each key to its position in m_entries. It must run after any
// change that shifts positions.
void MutableDictionary::reindex()
{
    m_index.clear();
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_index.emplace(m_entries[i].first, i);
}

void MutableDictionary::set(std::string key, Value value)
{
    auto it = m_index.find(key);
    if (it != m_index.end()) {
        m_entries[it->second].second = std::move(value);
        return;
    }
    // The index copies the key and takes the size as the new position, so this must come before
    // the next line moves the key and grows the vector.
    m_index.emplace(key, m_entries.size());
    m_entries.emplace_back(std::move(key), std::move(value));
}

void MutableDictionary::remove(std::string_view key)
{
    auto it = m_index.find(std::string(key));
    if (it == m_index.end())
        return;
    m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(it->second));
    // Every entry after the erased one has moved down by one, so the stored positions are stale.
    // Each removal therefore costs time in proportion to the whole dictionary.
    reindex();
}

void MutableDictionary::addEntries(const Dictionary& other)
{
    // Keys already present keep their position and take the new value; new ones are appended in
    // the order of `other`.
    for (auto& [k, v] : other)
        set(k, v);
}

std::optional<Value> MutableDictionary::get(std::string_view key) const
{
    auto it = m_index.find(std::string(key));
    if (it == m_index.end())
        return std::nullopt;
    return m_entries[it->second].second;
}

bool MutableDictionary::contains(std::string_view key) const { return get(key).has_value(); }

}
