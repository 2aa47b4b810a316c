/*
 * Reads one section of a device profile strictly: a reader checks the kind of its value and throws
 * a `ProfileFailure` with the value's place when it does not fit. Nodes for members and elements
 * extend the place of their parent, so a failure deep inside names the full path. The container
 * readers build on `object` and `count`, which hold the kind checks. `readProfileSection` starts
 * the walk and turns the exception into an error value; a node used outside it lets the exception
 * through.
 */
#include <Core/Base64.h>
#include <Hardware/ProfileNode.h>

#include <cmath>

namespace hw {

namespace {

std::string found(const core::Value& v)
{
    return std::string(", found ") + core::kindName(v.kind());
}

// Takes both letter cases, so c and C give 12; -1 marks any other character.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}

// An empty place adds no leading dot: the key stands alone.
std::string ProfileNode::childPlace(std::string_view key) const
{
    return m_place.empty() ? std::string(key) : m_place + "." + std::string(key);
}

std::string ProfileNode::elementPlace(size_t index) const
{
    return m_place + "[" + std::to_string(index) + "]";
}

void ProfileNode::fail(std::string message) const
{
    throw ProfileFailure(m_place, std::move(message));
}

// The member readers go through this check, so even `has` throws on a value that is not an object;
// its false means only that an object lacks the key.
const core::Dictionary& ProfileNode::object() const
{
    const core::Dictionary* d = m_value.ifDictionary();
    if (!d)
        fail("expected an object" + found(m_value));
    return *d;
}

ProfileNode ProfileNode::member(std::string_view key) const
{
    const core::Value* v = object().find(key);
    if (!v)
        fail("missing \"" + std::string(key) + "\"");
    return ProfileNode(*v, childPlace(key));
}

// Only a missing key gives nothing. The member's own kind is checked later, by the reader called
// on it.
std::optional<ProfileNode> ProfileNode::optionalMember(std::string_view key) const
{
    const core::Value* v = object().find(key);
    if (!v)
        return std::nullopt;
    return ProfileNode(*v, childPlace(key));
}

bool ProfileNode::has(std::string_view key) const
{
    return object().contains(key);
}

void ProfileNode::allowOnly(std::initializer_list<std::string_view> keys) const
{
    for (const auto& [key, value] : object()) {
        bool known = false;
        for (auto k : keys)
            known = known || k == key;
        // Thrown from a node made for the unknown key, so the message points at that key and not
        // at the object around it.
        if (!known)
            ProfileNode(value, childPlace(key)).fail("unknown key");
    }
}

void ProfileNode::forEachMember(const std::function<void(const std::string&, const ProfileNode&)>& body) const
{
    for (const auto& [key, value] : object())
        body(key, ProfileNode(value, childPlace(key)));
}

size_t ProfileNode::count() const
{
    const core::Array* a = m_value.ifArray();
    if (!a)
        fail("expected an array" + found(m_value));
    return a->size();
}

ProfileNode ProfileNode::element(size_t index) const
{
    // `count` fails first on a value that is not an array, so the pointer used below is not null.
    if (index >= count())
        fail("no element " + std::to_string(index));
    return ProfileNode((*m_value.ifArray())[index], elementPlace(index));
}

void ProfileNode::forEachElement(const std::function<void(const ProfileNode&)>& body) const
{
    size_t n = count();
    for (size_t i = 0; i < n; ++i)
        body(element(i));
}

std::string ProfileNode::string() const
{
    const std::string* s = m_value.ifString();
    if (!s)
        fail("expected a string" + found(m_value));
    return *s;
}

bool ProfileNode::boolean() const
{
    const bool* b = m_value.ifBoolean();
    if (!b)
        fail("expected true or false" + found(m_value));
    return *b;
}

int64_t ProfileNode::integer(int64_t lowest, int64_t highest) const
{
    const int64_t* i = m_value.ifInteger();
    if (!i)
        fail("expected an integer" + found(m_value));
    // Both limits are allowed values: with 0 to 9, a 9 passes and a 10 fails with both limits and
    // the 10 in the message.
    if (*i < lowest || *i > highest)
        fail("expected an integer from " + std::to_string(lowest) + " to " + std::to_string(highest) + ", found " +
             std::to_string(*i));
    return *i;
}

double ProfileNode::number() const
{
    // An integer is widened to a double, which rounds some values beyond 2 to the power 53.
    if (const int64_t* i = m_value.ifInteger())
        return static_cast<double>(*i);
    if (const double* d = m_value.ifReal())
        return *d;
    fail("expected a number" + found(m_value));
}

// The key must be the only one, so an object with "data" beside other keys is an ordinary object.
// The kind under the key is not looked at: {"data": 5} counts as bytes here and then fails in
// `data` as not being a string.
bool ProfileNode::isBytes() const
{
    const core::Dictionary* d = m_value.ifDictionary();
    return d && d->size() == 1 && (d->contains("data") || d->contains("hex"));
}

core::Data ProfileNode::data() const
{
    if (!isBytes())
        fail("expected {\"data\": base64 text} or {\"hex\": hexadecimal text}" + found(m_value));
    if (auto b64 = optionalMember("data")) {
        auto bytes = decodeBase64(b64->string());
        if (!bytes)
            b64->fail("not valid base64 text");
        return *bytes;
    }
    // `isBytes` found exactly one of the two keys, so without "data" this member exists.
    auto hex = member("hex");
    auto bytes = decodeHex(hex.string());
    if (!bytes)
        hex.fail("not valid hexadecimal text (pairs of 0-9, a-f)");
    return *bytes;
}

core::Value ProfileNode::plainValue() const
{
    // The short forms for bytes and dates are tested before the general object case, which would
    // keep them as dictionaries.
    if (isBytes())
        return data();
    if (const core::Dictionary* d = m_value.ifDictionary()) {
        if (d->size() == 1 && d->contains("date"))
            return core::Date::fromTimeIntervalSince1970(member("date").number());
        core::MutableDictionary out;
        // Members are converted by this same method, each with its own place, so bad base64 text
        // at any depth is reported where it stands.
        forEachMember([&](const std::string& key, const ProfileNode& node) { out.set(key, node.plainValue()); });
        return out.build();
    }
    if (m_value.isArray()) {
        core::MutableArray out;
        forEachElement([&](const ProfileNode& node) { out.append(node.plainValue()); });
        return out.build();
    }
    return m_value;
}

std::optional<core::Data> ProfileNode::decodeBase64(std::string_view text)
{
    return core::Base64::decode(text);
}

// Two digits make a byte, high half first: "01 ab" gives 0x01 and 0xab. Spaces are skipped
// anywhere, even inside a pair, and an empty text gives empty data, not a failure.
std::optional<core::Data> ProfileNode::decodeHex(std::string_view text)
{
    std::vector<uint8_t> out;
    // Holds the first digit of a pair until its partner comes; -1 means none is waiting.
    int high = -1;
    for (char c : text) {
        if (c == ' ')
            continue;
        int d = hexDigit(c);
        if (d < 0)
            return std::nullopt;
        if (high < 0) {
            high = d;
        } else {
            out.push_back(static_cast<uint8_t>(high << 4 | d));
            high = -1;
        }
    }
    // A digit left without a partner, as in "01a", refuses the whole text.
    if (high >= 0)
        return std::nullopt;
    return core::Data(std::move(out));
}

core::ErrorPtr readProfileSection(const core::DeviceProfile& profile, std::string_view name,
                                  const std::function<void(const ProfileNode&)>& read)
{
    const core::Value* section = profile.root().find(name);
    if (!section)
        return {};
    // `read` may have stored part of its result before it throws, so a caller that gets an error
    // should drop what was filled, as `ProfileSubstitute::load` does. Other exceptions pass
    // through.
    try {
        read(ProfileNode(*section, std::string(name)));
    } catch (const ProfileFailure& failure) {
        return profile.errorAt(failure.place, failure.message);
    }
    return {};
}

}
