#include <Testery/Diagnostic-3939/DAButtonSwitchState.h>

#include <Diagnostics/Shared/Engine/DAVocabulary.h>
#include <utility>

namespace {

struct Pair {
    const char* identifier;
    uint32_t first;
};

constexpr Pair kPairs[] = {
    {DAIdentifierHome, 0x1},      {DAIdentifierRinger, 0x4},   {DAIdentifierSleep, 0x10},
    {DAIdentifierVolumeIncrement, 0x40}, {DAIdentifierVolumeDecrement, 0x100}, {DAIdentifierRotack, 0x400},
    {DAIdentifierSide, 0x1000},
};

// The first bit of every pair (press, or the move to ringing) sits at an even position of the 14-bit word,
// the second (release, or the move to silent) one above it.
constexpr uint32_t kFirstBits = 0x1 | 0x4 | 0x10 | 0x40 | 0x100 | 0x400 | 0x1000;
constexpr uint32_t kSecondBits = kFirstBits << 1;

bool isSingleEventBit(uint32_t event)
{
    return event != 0 && (event & (event - 1)) == 0 && event <= 0x2000;
}

}

DAButtonSwitchState::DAButtonSwitchState(std::string identifier)
    : m_identifier(std::move(identifier))
{
    for (const auto& pair : kPairs) {
        if (m_identifier == pair.identifier)
            m_expectedEvent = pair.first;
    }
}

DAButtonSwitchState::DAButtonSwitchState(std::string identifier, int32_t startingState)
    : DAButtonSwitchState(std::move(identifier))
{
    if (startingState == 0)
        m_expectedEvent = 0x4;
    else if (startingState == 1)
        m_expectedEvent = 0x8;
}

uint32_t DAButtonSwitchState::eventMaskForIdentifier(const std::string& identifier)
{
    for (const auto& pair : kPairs) {
        if (identifier == pair.identifier)
            return pair.first | (pair.first << 1);
    }
    return 0;
}

bool DAButtonSwitchState::isEventAcceptable(uint32_t event, std::string* type, std::string* eventType)
{
    getTypeForEvent(event, type, eventType);
    if (event != m_expectedEvent)
        return false;
    getNextEvent();
    return true;
}

void DAButtonSwitchState::getNextEvent()
{
    if (!isSingleEventBit(m_expectedEvent))
        return;
    // The other bit of the pair: a first bit's partner is one up, a second bit's one down.
    m_expectedEvent = (m_expectedEvent & kFirstBits) ? m_expectedEvent << 1 : m_expectedEvent >> 1;
}

void DAButtonSwitchState::getTypeForEvent(uint32_t event, std::string* type, std::string* eventType)
{
    *type = DATypeButton;
    if (event == 0x4) {
        *type = DATypeSwitch;
        *eventType = "StateTone";
    } else if (event == 0x8) {
        *type = DATypeSwitch;
        *eventType = "StateSilent";
    } else if (isSingleEventBit(event) && (event & kFirstBits)) {
        *eventType = "KeyDown";
    } else if (isSingleEventBit(event) && (event & kSecondBits)) {
        *eventType = "KeyUp";
    }
}
