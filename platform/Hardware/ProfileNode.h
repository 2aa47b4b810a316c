// platform/Hardware/ProfileNode.h
#pragma once
#include <Core/DeviceProfile.h>
#include <Core/Value.h>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace hw {

// A problem in a profile section: where ("registry.planes[2].name") and what.
struct ProfileFailure : std::runtime_error {
    ProfileFailure(std::string place, std::string message)
        : std::runtime_error(place + ": " + message), place(std::move(place)), message(std::move(message)) {}
    std::string place;
    std::string message;
};

// One value of a profile section with its place, and strict readers that throw ProfileFailure naming the place.
// Substitutes read their sections with it, so every wrong type or unknown key gives a message, never a guess.
class ProfileNode {
public:
    ProfileNode(core::Value value, std::string place) : m_value(std::move(value)), m_place(std::move(place)) {}

    const core::Value& value() const { return m_value; }
    const std::string& place() const { return m_place; }

    // Objects.
    ProfileNode member(std::string_view key) const;                    // required
    std::optional<ProfileNode> optionalMember(std::string_view key) const;
    bool has(std::string_view key) const;
    void allowOnly(std::initializer_list<std::string_view> keys) const;   // any other key is an error
    const core::Dictionary& object() const;
    void forEachMember(const std::function<void(const std::string&, const ProfileNode&)>& body) const;

    // Arrays.
    size_t count() const;
    ProfileNode element(size_t index) const;
    void forEachElement(const std::function<void(const ProfileNode&)>& body) const;

    // Scalars.
    std::string string() const;
    bool boolean() const;
    int64_t integer(int64_t lowest = INT64_MIN, int64_t highest = INT64_MAX) const;
    double number() const;   // an integer or a real
    // Bytes: {"data": base64 text} or {"hex": "01ab..."}.
    core::Data data() const;
    bool isBytes() const;

    // A plain JSON value given back as a core::Value, with {"data"}/{"hex"} objects turned into data and
    // {"date": seconds since 1970} into dates, at any depth.
    core::Value plainValue() const;

    [[noreturn]] void fail(std::string message) const;

    std::string childPlace(std::string_view key) const;
    std::string elementPlace(size_t index) const;

    // Bytes of a base64 text; absent when the text is not valid base64.
    static std::optional<core::Data> decodeBase64(std::string_view text);
    static std::optional<core::Data> decodeHex(std::string_view text);

private:
    core::Value m_value;
    std::string m_place;
};

// Runs `read` on the section `name` of `profile` (when present). Returns the error naming the place of the
// first problem, or empty when the section was absent or read well.
core::ErrorPtr readProfileSection(const core::DeviceProfile& profile, std::string_view name,
                                  const std::function<void(const ProfileNode&)>& read);

}
