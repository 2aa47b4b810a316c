/*
 * Reads and changes the display's state through requests on a system channel. Nothing is cached:
 * each getter asks for a new snapshot and picks one value from it, so two getters in a row can see
 * different states. Setters send a single key and value without waiting for a reply.
 */
#include <System/DisplayState.h>

#include <System/SharedSlot.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>
#include <algorithm>
#include <cmath>

namespace sys {

namespace {
SharedSlot<DisplayState>& slot()
{
    // Allocated once and never deleted, so the slot can still be used while other statics are
    // destroyed at exit.
    static SharedSlot<DisplayState>& shared = *new SharedSlot<DisplayState>([] { return std::make_shared<DisplayState>(SystemChannel::shared()); });
    return shared;
}
}

std::shared_ptr<DisplayState> DisplayState::shared()
{
    return slot().get();
}

void DisplayState::setShared(std::shared_ptr<DisplayState> state)
{
    slot().set(std::move(state));
}

DisplayState::DisplayState(std::shared_ptr<SystemChannel> channel) : m_channel(std::move(channel)) {}

core::Dictionary DisplayState::snapshot() const
{
    auto reply = m_channel->requestAndWait(op::kDisplayGet, {});
    // A failed request and a malformed reply both give an empty dictionary, so each getter falls
    // back to its own default.
    if (!reply || reply->empty() || !(*reply)[0].isDictionary())
        return {};
    return *(*reply)[0].ifDictionary();
}

double DisplayState::brightness() const
{
    auto v = snapshot().get("brightness");
    return v && v->isReal() ? v->doubleValue() : SystemHub::kDefaultBrightness;
}

void DisplayState::setBrightness(double brightness)
{
    // std::clamp would pass NaN through, as its comparisons are all false; other values are
    // limited, 1.4 to 1.0 for example.
    if (std::isnan(brightness))
        return;
    m_channel->send(op::kDisplaySet, {"brightness", std::clamp(brightness, 0.0, 1.0)});
}

bool DisplayState::isBacklightOn() const
{
    auto v = snapshot().get("backlightOn");
    return v && v->isBoolean() && v->boolValue();
}

uint64_t DisplayState::addBacklightAssertion(const std::string& reason, bool preventsScreenOff, bool preventsGestures)
{
    uint64_t id = m_nextAssertion++;
    if (!m_channel->sendAndWait(op::kDisplayAssert, {static_cast<int64_t>(id), reason, preventsScreenOff, preventsGestures}))
        return 0;
    return id;
}

void DisplayState::removeBacklightAssertion(uint64_t identifier)
{
    if (identifier)
        m_channel->send(op::kDisplayRelease, {static_cast<int64_t>(identifier)});
}

bool DisplayState::isWristRaised() const
{
    auto v = snapshot().get("wristRaised");
    // Counts as raised when the value is missing or not a boolean, whereas the backlight counts as
    // off.
    return !v || !v->isBoolean() || v->boolValue();
}

void DisplayState::setWristRaised(bool raised)
{
    m_channel->send(op::kDisplaySet, {"wristRaised", raised});
}

Gravity DisplayState::orientation() const
{
    auto v = snapshot().get("orientation");
    if (!v || !v->isArray() || v->ifArray()->size() != 3)
        return {};
    const auto& a = *v->ifArray();
    return {a[0].doubleValue(), a[1].doubleValue(), a[2].doubleValue()};
}

void DisplayState::setOrientation(const Gravity& g)
{
    if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z))
        return;
    m_channel->send(op::kDisplaySet, {"orientation", core::Array{g.x, g.y, g.z}});
}

}
