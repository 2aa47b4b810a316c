// platform/Core/Format.h
#pragma once
#include <Core/Date.h>
#include <Core/Object.h>
#include <Core/Value.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace core {

// One argument of a printf-style format, tagged with what it is. An argument made from an lvalue (a string,
// a Value, an Object) refers to it and must outlive the formatting; one made from an rvalue keeps its own copy.
class FormatArg {
public:
    enum class Kind { Signed, Unsigned, Real, Char, Text, Value, Object, Date, Pointer };

    struct Integer {
        uint64_t bits;    // the value; signed ones sign-extended
        uint8_t width;    // size of the original type in bytes
    };
    struct ObjectRef {
        const Object* object;                   // nullptr prints "(null)"
        std::shared_ptr<const Object> keep;     // set when the argument was a shared pointer
    };

    FormatArg(bool b) : m_kind(Kind::Signed), m_v(Integer{b ? 1u : 0u, 1}) {}
    FormatArg(char c) : m_kind(Kind::Char), m_v(Integer{static_cast<uint64_t>(static_cast<unsigned char>(c)), 1}) {}
    template <typename T>
        requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char> && !std::is_same_v<T, bool>)
    FormatArg(T i) : m_kind(Kind::Signed), m_v(Integer{static_cast<uint64_t>(static_cast<int64_t>(i)), sizeof(T)})
    {
    }
    template <typename T>
        requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, bool>)
    FormatArg(T u) : m_kind(Kind::Unsigned), m_v(Integer{static_cast<uint64_t>(u), sizeof(T)})
    {
    }
    template <typename T>
        requires std::is_enum_v<T>
    FormatArg(T e) : FormatArg(static_cast<std::underlying_type_t<T>>(e))
    {
    }
    FormatArg(double d) : m_kind(Kind::Real), m_v(d) {}
    FormatArg(float f) : m_kind(Kind::Real), m_v(static_cast<double>(f)) {}

    FormatArg(const char* s) : m_kind(Kind::Text), m_v(s ? std::string_view(s) : std::string_view()), m_nullText(!s) {}
    FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
    FormatArg(std::string_view s) : m_kind(Kind::Text), m_v(s) {}
    FormatArg(const std::string& s) : m_kind(Kind::Text), m_v(std::string_view(s)) {}
    FormatArg(std::string&& s) : m_kind(Kind::Text), m_v(std::move(s)) {}

    FormatArg(const Value& v) : m_kind(Kind::Value), m_v(&v) {}
    FormatArg(Value&& v) : m_kind(Kind::Value), m_v(std::move(v)) {}

    FormatArg(const Object& o) : m_kind(Kind::Object), m_v(ObjectRef{&o, nullptr}) {}
    template <typename T>
        requires std::is_base_of_v<Object, T>
    FormatArg(const std::shared_ptr<T>& o) : m_kind(Kind::Object), m_v(ObjectRef{o.get(), o})
    {
    }
    template <typename T>
        requires std::is_base_of_v<Object, T>
    FormatArg(const std::weak_ptr<T>& o) : FormatArg(o.lock())
    {
    }
    template <typename T>
        requires std::is_base_of_v<Object, T>
    FormatArg(T* o) : m_kind(Kind::Object), m_v(ObjectRef{o, nullptr})
    {
    }
    FormatArg(std::nullptr_t) : m_kind(Kind::Object), m_v(ObjectRef{nullptr, nullptr}) {}

    FormatArg(Date d) : m_kind(Kind::Date), m_v(d) {}
    FormatArg(const void* p) : m_kind(Kind::Pointer), m_v(p) {}

    Kind kind() const { return m_kind; }
    const char* kindName() const;   // names the argument in a mismatch marker

    // Accessors by kind (meaningful only for the matching kind).
    const Integer& integer() const { return std::get<Integer>(m_v); }
    double real() const { return std::get<double>(m_v); }
    std::string_view text() const;
    bool isNullText() const { return m_nullText; }
    const Value& value() const;
    const Object* object() const { return std::get<ObjectRef>(m_v).object; }
    Date date() const { return std::get<Date>(m_v); }
    const void* pointer() const { return std::get<const void*>(m_v); }

private:
    Kind m_kind;
    std::variant<Integer, double, std::string_view, std::string, const Value*, Value, ObjectRef, Date, const void*> m_v;
    bool m_nullText = false;
};

// printf-style formatting with "%@" (the argument's description) and positional forms ("%1$@", "%2$d").
// Conversions: d i u o x X c s f F e E g G a A p @ %, with flags "-+ #0", width, precision ("*" too) and the
// length modifiers hh h l ll q z j t L (hh and h narrow the value as printf does; the others are accepted).
// A conversion whose argument is missing or of the wrong kind prints a marker instead: "%!d(MISSING)",
// "%!d(string)"; an unknown conversion prints "%!y(UNKNOWN)". Nothing a format says can crash the caller.
std::string formatArgs(std::string_view format, const FormatArg* args, size_t count);
inline std::string formatArgs(std::string_view format, const std::vector<FormatArg>& args)
{
    return formatArgs(format, args.data(), args.size());
}
void formatArgsAppend(std::string& out, std::string_view format, const FormatArg* args, size_t count);

template <typename... Args>
std::string format(std::string_view fmt, Args&&... args)
{
    if constexpr (sizeof...(Args) == 0) {
        return formatArgs(fmt, nullptr, 0);
    } else {
        const FormatArg list[] = {FormatArg(std::forward<Args>(args))...};
        return formatArgs(fmt, list, sizeof...(Args));
    }
}

}
