// Testery/Diagnostic-3939/DARingerSwitchStateReader.h
#pragma once
#include <cstdint>

// The ringer switch's position as the system publishes it: the state of "com.tamber.lobbor.ringerstate",
// low 32 bits, 0 silent, 1 ringing.
class DARingerSwitchStateReader {
public:
    static constexpr const char* kRingerStateName = "com.tamber.lobbor.ringerstate";
    // Registers for the name, reads its state and cancels, all within the call. A failed registration reads
    // as ringing (1).
    static int32_t readCurrentState();
};
