// platform/Connection/Message.h
#pragma once
#include <Core/Error.h>
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ipc {

// One message on a connection: a call of an exported operation (with its arguments, and whether the caller
// waits for a reply) or the reply to an earlier call, matched by its serial number.
struct Message {
    enum class Kind { Call, Reply };

    Kind kind = Kind::Call;
    uint64_t serial = 0;
    std::string operation;     // calls only
    core::Array arguments;     // of the call, or of the reply
    bool wantsReply = false;   // calls only

    core::Value toValue() const;
    // Appends the wire encoding of toValue() to `out`, written straight from the fields (no value is built).
    void appendWire(std::vector<uint8_t>& out) const;
    // The message a received value stands for, or absent (and *error set) when it is not one.
    static std::optional<Message> fromValue(const core::Value& value, core::ErrorPtr* error);
};

}
