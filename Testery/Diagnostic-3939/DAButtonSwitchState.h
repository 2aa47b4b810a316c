// Testery/Diagnostic-3939/DAButtonSwitchState.h
#pragma once
#include <cstdint>
#include <string>

// The event the wearer should produce next. Every event is one bit; each component has a pair, the press
// (or the switch moving to ringing) and the release (or the move to silent):
//   Home 0x1/0x2, Ringer 0x4/0x8, Sleep 0x10/0x20, VolumeIncrement 0x40/0x80, VolumeDecrement 0x100/0x200,
//   Rotack 0x400/0x800, Side 0x1000/0x2000.
// An accepted event moves the expectation to the other bit of the pair; a refused one leaves it, so a button
// test accepts press, release, press ... and a switch test alternating moves.
class DAButtonSwitchState {
public:
    // Expects the first bit of the identifier's pair (0 for another identifier).
    explicit DAButtonSwitchState(std::string identifier);
    // For the switch: a starting state 0 (silent) expects the move to ringing first, 1 the move to silent.
    DAButtonSwitchState(std::string identifier, int32_t startingState);

    // Names the event (always), then accepts it when it is the expected one.
    bool isEventAcceptable(uint32_t event, std::string* type, std::string* eventType);
    void getNextEvent();
    // "Button" or "Switch", and "KeyDown", "KeyUp", "StateTone" or "StateSilent" (left as it was for a value
    // that is no event).
    static void getTypeForEvent(uint32_t event, std::string* type, std::string* eventType);

    // The pair of bits of an identifier (0 for another one).
    static uint32_t eventMaskForIdentifier(const std::string& identifier);

    const std::string& identifier() const { return m_identifier; }
    uint32_t expectedEvent() const { return m_expectedEvent; }

private:
    std::string m_identifier;
    uint32_t m_expectedEvent = 0;
};
