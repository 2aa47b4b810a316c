/*
 * Converts messages to and from the dictionary that travels on a connection. There are two ways
 * out, a built value and bytes written directly, and they have to agree in keys, order and types,
 * so a change to one belongs in the other and in fromValue too. Reading back checks the shape
 * before it fills in a message.
 */
#include <Connection/Message.h>

#include <Core/WireEncoder.h>
#include <Core/WireVectorSink.h>

namespace ipc {

namespace {
constexpr const char* kDomain = "ipc.message";

std::optional<Message> refuse(core::ErrorPtr* error, const char* why)
{
    if (error)
        *error = core::Error::create(kDomain, 1, why);
    return std::nullopt;
}
}

core::Value Message::toValue() const
{
    core::MutableDictionary d;
    d.set("kind", kind == Kind::Call ? "call" : "reply");
    // The wire integer is signed: a serial of 2^63 or more would turn negative and be refused by
    // fromValue.
    d.set("serial", static_cast<int64_t>(serial));
    if (kind == Kind::Call) {
        d.set("operation", operation);
        d.set("wantsReply", wantsReply);
    }
    d.set("arguments", arguments);
    return d.build();
}

void Message::appendWire(std::vector<uint8_t>& out) const
{
    // The entries of toValue(), in its order.
    core::WireVectorSink sink(out);
    core::WireEncoder<core::WireVectorSink> encoder(sink);
    const bool isCall = kind == Kind::Call;
    // The entry count is written ahead of the entries, so it must match the keys below: kind,
    // serial and arguments for a reply, plus operation and wantsReply for a call.
    encoder.dictionaryHead(isCall ? 5 : 3);
    encoder.key("kind");
    encoder.string(isCall ? "call" : "reply");
    encoder.key("serial");
    encoder.integer(static_cast<int64_t>(serial));
    if (isCall) {
        encoder.key("operation");
        encoder.string(operation);
        encoder.key("wantsReply");
        encoder.boolean(wantsReply);
    }
    encoder.key("arguments");
    encoder.arrayHead(arguments.size());
    for (const auto& v : arguments)
        encoder.value(v);
}

std::optional<Message> Message::fromValue(const core::Value& value, core::ErrorPtr* error)
{
    const core::Dictionary* d = value.ifDictionary();
    if (!d)
        return refuse(error, "message is not a dictionary");
    const core::Value* kind = d->find("kind");
    const core::Value* serial = d->find("serial");
    const core::Value* arguments = d->find("arguments");
    if (!kind || !kind->ifString())
        return refuse(error, "message has no kind");
    // The sign is checked before the cast to unsigned further down, where -1 would become 2^64 -
    // 1.
    if (!serial || !serial->ifInteger() || *serial->ifInteger() < 0)
        return refuse(error, "message has no serial number");
    if (!arguments || !arguments->ifArray())
        return refuse(error, "message has no arguments");
    Message m;
    m.serial = static_cast<uint64_t>(*serial->ifInteger());
    m.arguments = *arguments->ifArray();
    // A reply is complete at this point. An operation or wantsReply entry in it is neither read
    // nor refused.
    if (*kind->ifString() == "reply") {
        m.kind = Kind::Reply;
        return m;
    }
    if (*kind->ifString() != "call")
        return refuse(error, "unknown message kind");
    const core::Value* operation = d->find("operation");
    const core::Value* wantsReply = d->find("wantsReply");
    // An empty name is refused like a missing one, although toValue would write it without
    // complaint.
    if (!operation || !operation->ifString() || operation->ifString()->empty())
        return refuse(error, "call has no operation");
    if (!wantsReply || !wantsReply->ifBoolean())
        return refuse(error, "call does not say whether it wants a reply");
    m.kind = Kind::Call;
    m.operation = *operation->ifString();
    m.wantsReply = *wantsReply->ifBoolean();
    return m;
}

}
