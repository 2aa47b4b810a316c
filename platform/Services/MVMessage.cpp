/*
 * Turns the migration protocol's operation names and argument arrays into a typed message and
 * back. Decoding picks the kind from the operation name, checks the argument count, types and
 * range, and only then fills the fields; operation() and arguments() rebuild the same pair for
 * sending. Every refusal goes through one helper, so errors share a domain and code 1 and differ
 * only in their text.
 */
#include <Services/MVMessage.h>

namespace {
core::ErrorPtr bad(const std::string& why)
{
    return core::Error::create(MVMessage::kErrorDomain, 1, why);
}
// Empty for a missing argument as well as for a value of another type, so callers can read a
// position before they have checked the array's size.
std::optional<bool> boolean(const core::Array& args, size_t index)
{
    auto v = args.at(index);
    if (!v || !v->ifBoolean())
        return std::nullopt;
    return *v->ifBoolean();
}
}

std::optional<MVMessage> MVMessage::decode(const std::string& operation, const core::Array& arguments,
                                           core::ErrorPtr* error)
{
    MVMessage m;
    auto fail = [&](const std::string& why) -> std::optional<MVMessage> {
        // The name comes from the peer, so at most 64 of its characters enter the error text.
        if (error)
            *error = bad(operation.substr(0, 64) + ": " + why);
        return std::nullopt;
    };
    if (operation == kChangeVisibility) {
        auto show = boolean(arguments, 0);
        if (arguments.size() != 1 || !show)
            return fail("expected [show: boolean]");
        m.kind = Kind::ChangeVisibility;
        m.show = *show;
        return m;
    }
    if (operation == kSubscribe) {
        if (!arguments.empty())
            return fail("expected no arguments");
        m.kind = Kind::Subscribe;
        return m;
    }
    if (operation == kProgress) {
        auto percent = arguments.at(0);
        auto visible = boolean(arguments, 1), ended = boolean(arguments, 2);
        if (arguments.size() != 3 || !percent || !percent->ifInteger() || !visible || !ended)
            return fail("expected [percent: integer, visible: boolean, ended: boolean]");
        // Both ends are allowed: 0 and 100 pass, -1 and 101 are refused.
        if (*percent->ifInteger() < 0 || *percent->ifInteger() > 100)
            return fail("percent outside 0..100");
        m.kind = Kind::Progress;
        m.percent = *percent->ifInteger();
        m.visible = *visible;
        m.ended = *ended;
        return m;
    }
    return fail("unknown operation");
}

std::string MVMessage::operation() const
{
    switch (kind) {
    case Kind::ChangeVisibility: return kChangeVisibility;
    case Kind::Subscribe: return kSubscribe;
    case Kind::Progress: return kProgress;
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}

core::Array MVMessage::arguments() const
{
    switch (kind) {
    case Kind::ChangeVisibility: return core::Array{core::Value(show)};
    case Kind::Subscribe: return core::Array{};
    case Kind::Progress: return core::Array{core::Value(percent), core::Value(visible), core::Value(ended)};
    }
    return {};
}

std::optional<bool> MVMessage::decodeVisibilityReply(const core::Array& reply, core::ErrorPtr* error)
{
    auto success = boolean(reply, 0);
    if (reply.size() != 1 || !success) {
        if (error)
            *error = bad("visibility reply: expected [success: boolean]");
        return std::nullopt;
    }
    return success;
}
