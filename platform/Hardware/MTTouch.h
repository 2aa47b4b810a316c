// platform/Hardware/MTTouch.h
#pragma once
#include <cstdint>

namespace hw {

// One update of a touch path on a multitouch device: which path (finger), its state, where the contact is
// (normalized: x 0 at the left edge and 1 at the right, y 0 at the bottom edge and 1 at the top) and its force.
// States 1 to 4 are a finger on the glass; every other state (the wearer's lift sends 7) is a lift.
struct MTTouch {
    static constexpr int32_t kStateBegan = 1;
    static constexpr int32_t kStateTouching = 4;
    static constexpr int32_t kStateLifted = 7;

    int32_t path = 0;
    int32_t state = 0;
    float x = 0;
    float y = 0;
    float force = 0;

    bool isDown() const { return state >= 1 && state <= 4; }
};

}
