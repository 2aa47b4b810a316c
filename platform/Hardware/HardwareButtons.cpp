/*
 * Delivers button events to listeners in priority order, either inside this process or through a
 * system server. Without a channel, a press walks a copy of the listener list until one listener
 * consumes it. Once a channel is attached, the press goes to the server instead, and the server's
 * offers come back by token to single listeners here. Keyboard reporting rides on the same chain
 * as one more listener, installed when the first keyboard listener is added. One mutex guards the
 * lists, the switch position and the channel pointer, and it is released before listeners or the
 * channel are called.
 */
#include <Core/Clock.h>
#include <Hardware/HardwareButtons.h>
#include <Hardware/ProfileNode.h>
#include <Hardware/SharedInstance.h>
#include <System/SystemChannel.h>
#include <System/SystemProtocol.h>
#include <System/WearerDispatch.h>
#include <System/WearerRegistration.h>

#include <algorithm>

namespace hw {

namespace {
SharedInstance<HardwareButtons>& instance()
{
    static SharedInstance<HardwareButtons> shared;
    return shared;
}

std::optional<uint32_t> buttonOfStep(const std::string& name)
{
    if (name == "crown")
        return kButtonCrown;
    if (name == "side")
        return kButtonSide;
    return std::nullopt;
}

std::optional<uint32_t> eventOfStep(const std::string& name)
{
    static const std::pair<const char*, uint32_t> events[] = {{"down", kButtonEventDown},
                                                              {"up", kButtonEventUp},
                                                              {"press", kButtonEventPress},
                                                              {"double", kButtonEventDoublePress},
                                                              {"long", kButtonEventLongPress}};
    for (auto& [n, e] : events)
        if (name == n)
            return e;
    return std::nullopt;
}

// A missing field and one that is not a string both give an empty string, which names no button or
// event, so such a button step is dropped.
std::string text(const core::Dictionary& fields, const char* key)
{
    auto v = fields.find(key);
    return v && v->isString() ? *v->ifString() : std::string();
}

// The wearer's elementary button steps (the script player times presses, double presses and long presses).
sys::WearerRegistration& wearerSteps()
{
    static sys::WearerRegistration registration([](sys::WearerDispatch& dispatch) {
        auto queue = core::DispatchQueue::create("com.tamber.hardware.wearer.buttons");
        dispatch.addHandler("button", queue, [](const sys::WearerStep& step) {
            auto button = buttonOfStep(text(step.fields, "button"));
            auto event = eventOfStep(text(step.fields, "event"));
            // The instance is looked up for each step instead of being captured, so steps after a
            // setShared call reach the replacement.
            if (button && event)
                HardwareButtons::shared()->press(*button, *event);
        });
        dispatch.addHandler("switch", queue, [](const sys::WearerStep& step) {
            // Only "off" silences: any other position, even a missing one, counts as on.
            HardwareButtons::shared()->press(kButtonRingerSwitch, text(step.fields, "position") == "off"
                                                                      ? kButtonEventSwitchOff
                                                                      : kButtonEventSwitchOn);
        });
    });
    return registration;
}

}

std::shared_ptr<HardwareButtons> HardwareButtons::shared()
{
    auto buttons = instance().get();
    // Runs on every call, so an instance put in place by setShared is attached the next time it is
    // fetched. For one that already has a channel, attachToSystem returns at once.
    if (auto channel = sys::SystemChannel::shared(); channel->isRemote())
        buttons->attachToSystem(channel);
    wearerSteps().ensure();
    return buttons;
}


void HardwareButtons::setShared(std::shared_ptr<HardwareButtons> buttons)
{
    instance().set(std::move(buttons));
}

std::shared_ptr<HardwareButtons> HardwareButtons::create(std::vector<uint32_t> buttons)
{
    auto b = std::make_shared<HardwareButtons>();
    b->m_buttons = std::move(buttons);
    b->m_keyboardUsages = {{kButtonSide, kSideButtonKeyboardUsage}, {kButtonCrown, kCrownKeyboardUsage}};
    // A ringer switch starts at on. Without one the position stays empty, which is how switchIsOn
    // reports that the watch has no switch.
    if (b->hasButton(kButtonRingerSwitch))
        b->m_switchOn = true;
    return b;
}

std::shared_ptr<HardwareButtons> HardwareButtons::fromProfile(const core::DeviceProfile& profile,
                                                              core::ErrorPtr* error)
{
    auto make = [] { return create(); };
    return load(profile, "buttons", error, make, [&](auto& buttons, const ProfileNode& section) {
        section.allowOnly({"kinds", "switchOn", "keyboardUsages"});
        std::vector<uint32_t> kinds;
        if (auto list = section.optionalMember("kinds")) {
            list->forEachElement([&](const ProfileNode& kind) {
                auto k = static_cast<uint32_t>(kind.integer(kButtonCrown, kButtonRingerSwitch));
                if (std::find(kinds.begin(), kinds.end(), k) != kinds.end())
                    kind.fail("button kind given twice");
                kinds.push_back(k);
            });
        }
        // The kinds must be read first, because create derives the starting switch position and
        // the default keys from scratch, and the members below then override them. Without "kinds"
        // the list is empty and the watch has no buttons.
        buttons = create(std::move(kinds));
        if (auto on = section.optionalMember("switchOn")) {
            if (!buttons->hasButton(kButtonRingerSwitch))
                on->fail("a watch without a ringer switch (kind 3) has no switch position");
            buttons->m_switchOn = on->boolean();
        }
        if (auto usages = section.optionalMember("keyboardUsages")) {
            // {"<kind>": {"page": P, "usage": U} or null (no key)}, for the crown (1) and the side button (2).
            usages->forEachMember([&](const std::string& kindText, const ProfileNode& entry) {
                // Zero is no button kind, so it marks a key that cannot be configured: "1" gives
                // the crown, while "3" gives 0 and is refused below.
                uint32_t kind = kindText == "1" ? uint32_t(kButtonCrown) : kindText == "2" ? uint32_t(kButtonSide) : 0u;
                if (!kind)
                    entry.fail("keyboard keys are given for button kinds \"1\" (crown) and \"2\" (side)");
                if (entry.value().isNull()) {
                    // Null removes the default key that create installed, whereas leaving the kind
                    // out keeps it. The return ends only this member's lambda, not the loading.
                    buttons->setKeyboardUsage(kind, std::nullopt);
                    return;
                }
                entry.allowOnly({"page", "usage"});
                buttons->setKeyboardUsage(kind, KeyboardUsage{static_cast<uint32_t>(entry.member("page").integer(0, 0xFFFF)),
                                                              static_cast<uint32_t>(entry.member("usage").integer(0, 0xFFFF))});
            });
        }
    });
}

std::vector<uint32_t> HardwareButtons::buttons() const
{
    std::lock_guard lock(m_mutex);
    return m_buttons;
}

bool HardwareButtons::hasButton(uint32_t button) const
{
    // Takes no lock, because press calls it with the mutex already held and locking again would
    // deadlock. That works since m_buttons is written only in create, before the object is handed
    // out.
    return std::find(m_buttons.begin(), m_buttons.end(), button) != m_buttons.end();
}

std::optional<bool> HardwareButtons::switchIsOn() const
{
    std::shared_ptr<sys::SystemChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        if (!m_switchOn || !m_channel)
            return m_switchOn;
        // The channel is copied so that the wait for the reply happens without the mutex, which
        // offer needs on the delivery thread.
        channel = m_channel;
    }
    // The server knows the switch once it has moved; before that the profile's position holds.
    auto reply = channel->requestAndWait(sys::op::kButtonsSwitch, {});
    if (reply && !reply->empty() && (*reply)[0].isBoolean())
        return (*reply)[0].boolValue();
    // Reached when there is no usable reply. The position is read afresh, since a press may have
    // moved the switch during the wait.
    std::lock_guard lock(m_mutex);
    return m_switchOn;
}

void HardwareButtons::attachToSystem(std::shared_ptr<sys::SystemChannel> channel)
{
    std::vector<Entry> listeners;
    {
        std::lock_guard lock(m_mutex);
        // The first channel stays for the life of the object; later calls and an empty channel
        // change nothing.
        if (m_channel || !channel)
            return;
        m_channel = channel;
        // Copied under the same lock that sets the channel, so each listener is announced once:
        // those already present by the loop below, later ones by addListener, which then sees the
        // channel.
        listeners = m_listeners;
    }
    // The object owns the channel, so a strong pointer in the channel's handler would form a cycle
    // that keeps both alive.
    std::weak_ptr<HardwareButtons> weak = shared_from_this();
    // The handler goes in before the listeners are announced, so an offer that follows an
    // announcement finds it in place.
    channel->setPushHandler(sys::op::kButtonsOffer, [weak](const core::Array& a, const sys::SystemChannel::Answer& answer) {
        auto self = weak.lock();
        bool consumed = false;
        // An offer carries token, button and event: {4, 1, 2} is a crown press for listener 4. The
        // timestamp is this process's clock at arrival, since none is sent along. A malformed
        // offer, or one for a destroyed object, is answered as not consumed, so the asker still
        // gets an answer.
        if (self && a.size() >= 3 && a[0].isInteger() && a[1].isInteger() && a[2].isInteger())
            consumed = self->offer(static_cast<uint64_t>(a[0].integerValue()),
                                   {static_cast<uint32_t>(a[1].integerValue()), static_cast<uint32_t>(a[2].integerValue()),
                                    core::Clock::current()->monotonic()});
        if (answer)
            answer({consumed});
    });
    // Listeners added before the server was known join the chain in their order.
    for (const auto& e : listeners)
        channel->sendAndWait(sys::op::kButtonsAdd, {static_cast<int64_t>(e.token), static_cast<int64_t>(e.priority)});
}

bool HardwareButtons::offer(uint64_t token, const HardwareButtonEvent& event)
{
    Listener listener;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_listeners.begin(), m_listeners.end(), [&](const Entry& e) { return e.token == token; });
        // The listener may have been removed while the offer was on its way; answering false
        // leaves the event unconsumed.
        if (it == m_listeners.end())
            return false;
        // Calling a copy lets the listener remove itself, or add others, without destroying the
        // function that is running or deadlocking on the mutex.
        listener = it->listener;
    }
    return listener(event);
}

uint64_t HardwareButtons::addListener(int priority, Listener listener)
{
    std::shared_ptr<sys::SystemChannel> channel;
    uint64_t token;
    {
        std::lock_guard lock(m_mutex);
        token = m_nextToken++;
        // An empty listener still uses up a token but is not stored, so removing that token later
        // erases nothing.
        if (!listener)
            return token;
        // Inserts before the first entry of strictly lower priority, which keeps equal priorities
        // in order of arrival: adding 5 to 10, 5, 5, 1 puts it just before the 1.
        auto at = std::find_if(m_listeners.begin(), m_listeners.end(),
                               [&](const Entry& e) { return e.priority < priority; });
        m_listeners.insert(at, Entry{token, priority, std::move(listener)});
        channel = m_channel;
    }
    if (channel)
        channel->sendAndWait(sys::op::kButtonsAdd, {static_cast<int64_t>(token), static_cast<int64_t>(priority)});
    return token;
}

void HardwareButtons::removeListener(uint64_t token)
{
    std::shared_ptr<sys::SystemChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        // Takes effect here before the server hears of it, so an offer that crosses the removal
        // finds no entry. A local press that has already copied the list can still call the
        // listener once more.
        std::erase_if(m_listeners, [&](const Entry& e) { return e.token == token; });
        channel = m_channel;
    }
    if (channel)
        channel->send(sys::op::kButtonsRemove, {static_cast<int64_t>(token)});
}

uint64_t HardwareButtons::addKeyboardListener(KeyboardListener listener)
{
    bool first;
    uint64_t token;
    {
        std::lock_guard lock(m_mutex);
        // Both kinds of listener draw from one counter. On a fresh object the first keyboard
        // listener gets 1 and the reporter installed below gets 2, which is not returned to
        // anyone.
        token = m_nextToken++;
        if (listener)
            m_keyboardListeners.emplace_back(token, std::move(listener));
        // Tested and set under one lock, so two threads adding at once install a single reporter.
        // The flag is not cleared again: the reporter stays after the last keyboard listener has
        // gone and then has nobody to call.
        first = !m_keyReporter && !m_keyboardListeners.empty();
        if (first)
            m_keyReporter = true;
    }
    if (first) {
        // Keys are reported from the top of the button chain, so that they come out in whichever process a
        // press travels through, before any listener can consume it. The reporter never consumes.
        std::weak_ptr<HardwareButtons> weak = weak_from_this();
        // Called with the mutex released, because addListener takes it too. The lambda holds a
        // weak pointer since it is stored in this very object, and a strong one would keep the
        // object alive for good.
        addListener(kKeyReportingPriority, [weak](const HardwareButtonEvent& event) {
            if (auto self = weak.lock())
                self->reportKey(event);
            return false;
        });
    }
    return token;
}

void HardwareButtons::removeKeyboardListener(uint64_t token)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_keyboardListeners, [&](const auto& e) { return e.first == token; });
}

std::optional<KeyboardUsage> HardwareButtons::keyboardUsage(uint32_t button) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [kind, usage] : m_keyboardUsages)
        if (kind == button)
            return usage;
    return std::nullopt;
}

void HardwareButtons::setKeyboardUsage(uint32_t button, std::optional<KeyboardUsage> usage)
{
    std::lock_guard lock(m_mutex);
    // Erasing first keeps at most one entry per button, and it is all that happens when the usage
    // is empty.
    std::erase_if(m_keyboardUsages, [&](const auto& e) { return e.first == button; });
    if (usage)
        m_keyboardUsages.emplace_back(button, *usage);
}

std::shared_ptr<const HIDEvent> HardwareButtons::keyboardEvent(KeyboardUsage usage, bool down)
{
    // The values follow the order of the field constants: page, usage, down. The side button going
    // down gives {12, 149, 1}.
    return HIDEvent::create(kHIDEventTypeKeyboard,
                            {static_cast<double>(usage.page), static_cast<double>(usage.usage), down ? 1.0 : 0.0});
}

void HardwareButtons::reportKey(const HardwareButtonEvent& event)
{
    // Presses, double presses and long presses are left out, because a key event can only express
    // down or up.
    if (event.event != kButtonEventDown && event.event != kButtonEventUp)
        return;
    std::vector<std::pair<uint64_t, KeyboardListener>> keyboardListeners;
    std::optional<KeyboardUsage> usage;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [kind, u] : m_keyboardUsages)
            if (kind == event.button)
                usage = u;
        // Copied so that the listeners run without the mutex and may add or remove keyboard
        // listeners themselves.
        keyboardListeners = m_keyboardListeners;
    }
    if (!usage)
        return;
    auto key = keyboardEvent(*usage, event.event == kButtonEventDown);
    for (const auto& [token, listener] : keyboardListeners)
        listener(key);
}

bool HardwareButtons::press(uint32_t button, uint32_t event)
{
    std::vector<Entry> listeners;
    std::shared_ptr<sys::SystemChannel> channel;
    {
        std::lock_guard lock(m_mutex);
        if (!hasButton(button))
            return false;
        // The position moves before any listener is called, so a local listener that asks
        // switchIsOn sees the new one. Other events of the switch leave the position alone.
        if (button == kButtonRingerSwitch && (event == kButtonEventSwitchOff || event == kButtonEventSwitchOn))
            m_switchOn = event == kButtonEventSwitchOn;
        listeners = m_listeners;
        channel = m_channel;
    }
    if (channel) {
        // Down the watch's chain. From the delivery thread the answer could never come (the offers would wait
        // behind this call), so the press is sent without waiting for it.
        if (channel->isDeliveryThread()) {
            channel->send(sys::op::kButtonsPress, {static_cast<int64_t>(button), static_cast<int64_t>(event)});
            // False here means only that the answer is not known; a listener may still consume the
            // press later.
            return false;
        }
        auto reply = channel->requestAndWait(sys::op::kButtonsPress, {static_cast<int64_t>(button), static_cast<int64_t>(event)});
        // A missing or malformed reply counts as not consumed.
        return reply && !reply->empty() && (*reply)[0].isBoolean() && (*reply)[0].boolValue();
    }
    HardwareButtonEvent e{button, event, core::Clock::current()->monotonic()};
    // Walks the copy, so listeners added or removed during this press count from the next one. The
    // first to return true ends the walk.
    for (const auto& entry : listeners)
        if (entry.listener(e))
            return true;
    return false;
}

}
