// platform/Vexkit/VKHostMessage.h
#pragma once
#include <Core/Value.h>
#include <cstdint>
#include <optional>
#include <string>

// What one message from the host tells a running extension. The host is another process: a field of the wrong
// kind reads as absent, never as garbage.
//   "begin"  {"inputs": <dictionary>}   the test's inputs (a missing or wrong one is an empty dictionary)
//   "asset"  {"id": <integer>, "data": <data>}   an asset asked for earlier (no data: not available)
//   "cancel"                            the test is to stop
//   "heartbeat"                         the host has heard nothing for a while: answer with a "heartbeat"
// Anything else, and an asset without an integer identifier, is ignored.
struct VKHostMessage {
    enum class Kind { Begin, Asset, Cancel, Heartbeat, Ignored };

    // The three dictionaries the validators take, from a test's inputs. `valid` is false when one of them is
    // there but not a dictionary.
    struct Sections {
        core::Dictionary predicates;
        core::Dictionary specifications;
        core::Dictionary parameters;
        bool valid = true;
    };

    Kind kind = Kind::Ignored;
    core::Dictionary inputs;              // Begin
    int64_t assetId = 0;                  // Asset
    std::optional<core::Data> assetData;  // Asset

    static VKHostMessage read(const std::string& type, const core::Dictionary& message);
    static Sections sections(const core::Dictionary& inputs);
};
