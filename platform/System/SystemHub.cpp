/*
 * Keeps the state that the watch's processes share and routes what one client does to the others.
 * Requests enter through `handle`, which checks the arguments, changes the tables under one mutex
 * and answers. Posts and wearer steps first collect their target links under that mutex and push
 * after releasing it. Button presses go instead to one listener at a time, each asked in turn
 * until one consumes the press. Display changes are stored, mirrored into the state of a named
 * notification and then posted like any other name.
 */
#include <System/SystemHub.h>

#include <System/SystemProtocol.h>
#include <algorithm>
#include <bit>
#include <cmath>

namespace sys {

namespace {

// Argument readers: an operation with an argument of the wrong kind is refused as a whole.
bool isInt(const core::Array& a, size_t i)
{
    // The bounds check comes first, so a missing argument is refused in the same way as one of the
    // wrong kind.
    return i < a.size() && a[i].isInteger();
}
bool isText(const core::Array& a, size_t i)
{
    return i < a.size() && a[i].isString();
}
bool isFlag(const core::Array& a, size_t i)
{
    return i < a.size() && a[i].isBoolean();
}

// Counted in bytes and inclusive: a name of 1024 bytes passes, one of 1025 is refused.
constexpr size_t kMaxNameBytes = 1024;

bool isName(const core::Array& a, size_t i)
{
    return isText(a, i) && !a[i].ifString()->empty() && a[i].ifString()->size() <= kMaxNameBytes;
}

// The numbers that listeners are offered. 3 is missing here because it stands for the switch,
// which arrives as a wearer action of its own.
std::optional<int64_t> buttonNumber(const std::string& name)
{
    if (name == "crown")
        return 1;
    if (name == "side")
        return 2;
    return std::nullopt;
}

// Events 0 to 4 belong to buttons; 5 and 6 are used for the switch positions in `pressButton`.
std::optional<int64_t> eventNumber(const std::string& name)
{
    static const std::pair<const char*, int64_t> events[] = {
        {"down", 0}, {"up", 1}, {"press", 2}, {"double", 3}, {"long", 4}};
    for (auto& [n, v] : events)
        if (name == n)
            return v;
    return std::nullopt;
}

// An absent field and one that is not a string both read as empty, so callers can compare the
// result without checking first.
std::string textField(const core::Dictionary& fields, const char* key)
{
    auto v = fields.find(key);
    return v && v->isString() ? *v->ifString() : std::string();
}

}

std::shared_ptr<SystemHub> SystemHub::create()
{
    auto hub = std::make_shared<SystemHub>();
    // Written directly rather than through `setDisplay`, so the defaults post no notification and
    // leave the matching states unset, which read as 0.
    hub->m_display = core::Dictionary{{"brightness", kDefaultBrightness},
                                      {"backlightOn", false},
                                      {"wristRaised", true},
                                      {"orientation", core::Array{0.0, 0.0, -1.0}}};
    return hub;
}

// Each client gets the next number from a counter, so the id of a removed client is not handed to
// a later one.
SystemHub::ClientID SystemHub::addClient(std::shared_ptr<HubClient> client, ClientCredentials credentials)
{
    std::lock_guard lock(m_mutex);
    ClientID id = m_nextClient++;
    m_clients.emplace(id, Client{std::move(client), std::move(credentials)});
    return id;
}

// Drops all that the client had registered along with the client itself, under one lock. A second
// call for the same id finds nothing to erase and returns.
void SystemHub::removeClient(ClientID client)
{
    bool hadAssertions = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_clients.erase(client))
            return;
        std::erase_if(m_registrations, [&](const Registration& r) { return r.client == client; });
        std::erase_if(m_observers, [&](const Observer& o) { return o.client == client; });
        std::erase_if(m_listeners, [&](const Listener& l) { return l.client == client; });
        std::erase_if(m_windows, [&](const Window& w) { return w.client == client; });
        hadAssertions = std::erase_if(m_assertions, [&](const Assertion& a) { return a.client == client; }) > 0;
    }
    // Only the loss of an assertion can change the backlight. The lock is released by now because
    // `updateBacklight` takes it again, and the change is posted from 0 since the client no longer
    // exists.
    if (hadAssertions)
        updateBacklight(0);
}

size_t SystemHub::clientCount() const
{
    std::lock_guard lock(m_mutex);
    return m_clients.size();
}

std::optional<ClientCredentials> SystemHub::credentials(ClientID client) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_clients.find(client);
    if (it == m_clients.end())
        return std::nullopt;
    return it->second.credentials;
}

// The caller must hold `m_mutex`, as this lookup does not take it. An unknown id gives null.
std::shared_ptr<HubClient> SystemHub::linkOf(ClientID client) const
{
    auto it = m_clients.find(client);
    return it == m_clients.end() ? nullptr : it->second.link;
}

void SystemHub::setButtonsThroughChain(bool chain)
{
    std::lock_guard lock(m_mutex);
    m_buttonsThroughChain = chain;
}

// Returns whether the operation was accepted. A refusal and an accepted operation with nothing to
// report both answer with an empty array, so only the return value tells them apart. Branches that
// have a value to give answer for themselves and return early; the rest fall through to the empty
// answer at the end.
bool SystemHub::handle(ClientID client, const std::string& operation, const core::Array& a, Reply reply)
{
    auto answer = [&](core::Array values) {
        if (reply)
            reply(std::move(values));
    };
    auto refuse = [&] {
        answer({});
        return false;
    };
    {
        std::lock_guard lock(m_mutex);
        if (!m_clients.contains(client))
            return refuse();
    }

    if (operation == op::kNotifyRegister) {
        if (!isInt(a, 0) || !isName(a, 1))
            return refuse();
        std::lock_guard lock(m_mutex);
        // Registering a token again replaces its old name instead of adding a second registration.
        // Tokens are matched together with the client, so two clients may use the same number.
        std::erase_if(m_registrations, [&](const Registration& r) { return r.client == client && r.token == a[0].integerValue(); });
        m_registrations.push_back({client, a[0].integerValue(), *a[1].ifString()});
    } else if (operation == op::kNotifyCancel) {
        if (!isInt(a, 0))
            return refuse();
        std::lock_guard lock(m_mutex);
        std::erase_if(m_registrations, [&](const Registration& r) { return r.client == client && r.token == a[0].integerValue(); });
    } else if (operation == op::kNotifyPost) {
        if (!isName(a, 0))
            return refuse();
        post(client, *a[0].ifString());
    } else if (operation == op::kNotifySetState) {
        if (!isName(a, 0) || !isInt(a, 1))
            return refuse();
        std::lock_guard lock(m_mutex);
        // The cast keeps the bits: -2 from the wire is stored as 0xFFFFFFFFFFFFFFFE, and the cast
        // back when it is read gives -2 again.
        m_states[*a[0].ifString()] = static_cast<uint64_t>(a[1].integerValue());
    } else if (operation == op::kNotifyGetState) {
        if (!isName(a, 0))
            return refuse();
        answer({static_cast<int64_t>(state(*a[0].ifString()))});
        return true;
    } else if (operation == op::kDistributedObserve) {
        // Text rather than a proper name is asked for, because an empty name is allowed here and
        // matches posts of every name. The third argument must be present, with null meaning any
        // object.
        if (!isInt(a, 0) || !isText(a, 1) || a[1].ifString()->size() > kMaxNameBytes || a.size() < 3 ||
            !(a[2].isNull() || a[2].isString()))
            return refuse();
        std::lock_guard lock(m_mutex);
        std::optional<std::string> object;
        if (a[2].isString())
            object = *a[2].ifString();
        m_observers.push_back({client, a[0].integerValue(), *a[1].ifString(), object});
    } else if (operation == op::kDistributedRemove) {
        if (!isInt(a, 0))
            return refuse();
        std::lock_guard lock(m_mutex);
        std::erase_if(m_observers, [&](const Observer& o) { return o.client == client && o.observer == a[0].integerValue(); });
    } else if (operation == op::kDistributedPost) {
        if (!isName(a, 0) || !isText(a, 1) || a.size() < 3 || !a[2].isDictionary())
            return refuse();
        postDistributed(client, *a[0].ifString(), a[1], *a[2].ifDictionary());
    } else if (operation == op::kButtonsAdd) {
        if (!isInt(a, 0) || !isInt(a, 1))
            return refuse();
        std::lock_guard lock(m_mutex);
        Listener l{client, a[0].integerValue(), a[1].integerValue(), m_nextOrder++};
        // Keeps the list sorted by falling priority, with equals in order of arrival. Adding a
        // second 10 to 10, 5 stops at the 5 and gives 10, 10, 5.
        auto at = std::find_if(m_listeners.begin(), m_listeners.end(),
                               [&](const Listener& e) { return e.priority < l.priority; });
        m_listeners.insert(at, l);
    } else if (operation == op::kButtonsRemove) {
        if (!isInt(a, 0))
            return refuse();
        std::lock_guard lock(m_mutex);
        std::erase_if(m_listeners, [&](const Listener& l) { return l.client == client && l.token == a[0].integerValue(); });
    } else if (operation == op::kButtonsPress) {
        if (!isInt(a, 0) || !isInt(a, 1))
            return refuse();
        // The result may come after this function has returned, so the callback copies `reply`;
        // the local `answer` only refers to it.
        pressButton(a[0].integerValue(), a[1].integerValue(), [reply](bool consumed) {
            if (reply)
                reply({consumed});
        });
        return true;
    } else if (operation == op::kButtonsSwitch) {
        std::lock_guard lock(m_mutex);
        // Null until the switch position is first known, which differs from a switch that is off.
        answer({m_switchOn ? core::Value(*m_switchOn) : core::Value()});
        return true;
    } else if (operation == op::kWindowVisible || operation == op::kWindowHidden) {
        if (!isInt(a, 0))
            return refuse();
        std::lock_guard lock(m_mutex);
        // A window shown again is taken out and appended, which makes it the last entry and so the
        // front one.
        std::erase_if(m_windows, [&](const Window& w) { return w.client == client && w.window == a[0].integerValue(); });
        if (operation == op::kWindowVisible)
            m_windows.push_back({client, a[0].integerValue()});
    } else if (operation == op::kWindowFront) {
        std::lock_guard lock(m_mutex);
        auto front = frontLocked();
        core::Value pid;
        if (front)
            pid = static_cast<int64_t>(m_clients.at(*front).credentials.pid);
        // With no visible window the pid is null and the flag is false, as an empty optional
        // equals no client id.
        answer({pid, front == client});
        return true;
    } else if (operation == op::kDisplaySet) {
        if (!isText(a, 0) || a.size() < 2)
            return refuse();
        const std::string& key = *a[0].ifString();
        const core::Value& v = a[1];
        // These are the keys a client may set. `backlightOn` is refused because it is worked out
        // from the assertions. The finite checks matter for brightness in particular, since
        // clamping would let a NaN through.
        bool ok = (key == "brightness" && v.isReal() && std::isfinite(v.doubleValue())) ||
                  (key == "wristRaised" && v.isBoolean()) ||
                  (key == "orientation" && v.isArray() && v.ifArray()->size() == 3 &&
                   std::all_of(v.ifArray()->begin(), v.ifArray()->end(),
                               [](const core::Value& c) { return c.isReal() && std::isfinite(c.doubleValue()); }));
        if (!ok)
            return refuse();
        // Brightness out of range is pulled in rather than refused: 1.7 is stored as 1.0.
        setDisplay(client, key, key == "brightness" ? core::Value(std::clamp(v.doubleValue(), 0.0, 1.0)) : v);
    } else if (operation == op::kDisplayGet) {
        answer({displayState()});
        return true;
    } else if (operation == op::kDisplayAssert) {
        if (!isInt(a, 0) || !isText(a, 1) || !isFlag(a, 2) || !isFlag(a, 3))
            return refuse();
        {
            std::lock_guard lock(m_mutex);
            m_assertions.push_back({client, a[0].integerValue(), *a[1].ifString(), a[2].boolValue(), a[3].boolValue()});
        }
        // Called after the block above has released the lock, which `updateBacklight` takes
        // itself.
        updateBacklight(client);
    } else if (operation == op::kDisplayRelease) {
        if (!isInt(a, 0))
            return refuse();
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_assertions, [&](const Assertion& x) { return x.client == client && x.id == a[0].integerValue(); });
        }
        updateBacklight(client);
    } else if (operation == op::kWearerDeliver) {
        if (!isName(a, 0) || a.size() < 2 || !a[1].isDictionary())
            return refuse();
        answer({static_cast<int64_t>(deliverWearerStep(client, *a[0].ifString(), *a[1].ifDictionary()))});
        return true;
    } else if (operation == op::kWearerLasting) {
        if (!isName(a, 0))
            return refuse();
        answer({m_lasting.steps(*a[0].ifString())});
        return true;
    } else {
        return refuse();
    }
    answer({});
    return true;
}

uint64_t SystemHub::state(const std::string& name) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_states.find(name);
    return it == m_states.end() ? 0 : it->second;
}

// The state is read once under the lock, so each delivery of this post carries the same value,
// even if the name's state changes before the pushes are done.
void SystemHub::post(ClientID from, const std::string& name)
{
    std::vector<Delivery> deliveries;
    {
        std::lock_guard lock(m_mutex);
        // Stays at its default values when the sender is not a known client, as for posts the hub
        // makes itself with id 0.
        ClientCredentials poster;
        if (auto it = m_clients.find(from); it != m_clients.end())
            poster = it->second.credentials;
        auto st = m_states.find(name);
        int64_t state = st == m_states.end() ? 0 : static_cast<int64_t>(st->second);
        for (const auto& r : m_registrations)
            if (r.name == name)
                if (auto link = linkOf(r.client))
                    deliveries.push_back({link, core::Array{r.token, name, static_cast<int64_t>(poster.pid),
                                                            static_cast<int64_t>(poster.uid), state}});
    }
    // Pushed outside the lock: an in-process client may call back into the hub.
    for (auto& [link, args] : deliveries)
        link->push(op::kNotifyDeliver, std::move(args));
}

void SystemHub::postDistributed(ClientID from, const std::string& name, const core::Value& object,
                                const core::Dictionary& info)
{
    std::vector<Delivery> deliveries;
    {
        std::lock_guard lock(m_mutex);
        ClientCredentials poster;
        if (auto it = m_clients.find(from); it != m_clients.end())
            poster = it->second.credentials;
        for (const auto& o : m_observers) {
            // An observer with an empty name hears every name; an observer without an object hears
            // every object. Both filters must let the post through.
            if (!o.name.empty() && o.name != name)
                continue;
            if (o.object && *o.object != object.stringValue())
                continue;
            if (auto link = linkOf(o.client))
                deliveries.push_back({link, core::Array{o.observer, name, object, info,
                                                        static_cast<int64_t>(poster.pid),
                                                        static_cast<int64_t>(poster.uid)}});
        }
    }
    for (auto& [link, args] : deliveries)
        link->push(op::kDistributedDeliver, std::move(args));
}

// Gives the switch its starting position without overriding a known one. The state is added only
// if the name has none yet, and no notification is posted.
void SystemHub::seedSwitch(bool on)
{
    std::lock_guard lock(m_mutex);
    if (!m_switchOn)
        m_switchOn = on;
    m_states.try_emplace(kRingerStateNotification, *m_switchOn ? 1 : 0);
}

// `done` receives whether some listener consumed the press, possibly after this function has
// returned.
void SystemHub::pressButton(int64_t button, int64_t event, std::function<void(bool)> done)
{
    std::shared_ptr<std::vector<Listener>> chain;
    // Button 3 is the switch: event 5 turns it off and event 6 turns it on.
    const bool switchMoved = button == 3 && (event == 5 || event == 6);
    {
        std::lock_guard lock(m_mutex);
        if (switchMoved) {
            m_switchOn = event == 6;
            m_states[kRingerStateNotification] = *m_switchOn ? 1 : 0;
        }
        // A copy, so listeners added during the press are not offered it and the index stays valid
        // while answers are awaited.
        chain = std::make_shared<std::vector<Listener>>(m_listeners);
    }
    // The position and its state are already stored, so a client reacting to this post reads the
    // new value. It goes out before any listener is offered the event, and whether a listener
    // consumes it makes no difference to the switch.
    if (switchMoved)
        post(0, kRingerStateNotification);
    offer(chain, 0, core::Array{button, event}, std::move(done));
}

// Asks the listener at `index` and stops; the answer's callback resumes at the next index. With
// listeners A, B and C, if A declines, the callback calls this again with 1 and B is asked. The
// lock is not held while asking.
void SystemHub::offer(std::shared_ptr<std::vector<Listener>> chain, size_t index, core::Array event,
                      std::function<void(bool)> done)
{
    for (; index < chain->size(); ++index) {
        const Listener& l = (*chain)[index];
        std::shared_ptr<HubClient> link;
        {
            std::lock_guard lock(m_mutex);
            // A listener removed since the press began (or whose client went away) is passed over.
            bool present = std::any_of(m_listeners.begin(), m_listeners.end(), [&](const Listener& e) {
                return e.client == l.client && e.token == l.token;
            });
            if (present)
                link = linkOf(l.client);
        }
        if (!link)
            continue;
        // Held weakly, so a press waiting for an answer does not keep the hub alive. If the hub is
        // gone by then, `done` still gets its result.
        std::weak_ptr<SystemHub> weak = weak_from_this();
        link->ask(op::kButtonsOffer, core::Array{l.token, event[0], event[1]},
                  [weak, chain, index, event, done](std::optional<core::Array> answer) {
                      // Only a leading boolean true consumes the press. No answer, an empty one or
                      // another type passes it on to the next listener.
                      bool consumed = answer && !answer->empty() && (*answer)[0].isBoolean() && (*answer)[0].boolValue();
                      auto self = weak.lock();
                      if (consumed || !self)
                          return done(consumed);
                      self->offer(chain, index + 1, event, done);
                  });
        // The loop only skips absent listeners. Once one is asked, the callback carries the press
        // on.
        return;
    }
    done(false);
}

// Stores one display value and, if it changed, updates the state of the matching notification and
// posts it. Both are written under the same lock, so the dictionary and the state agree once it is
// released.
void SystemHub::setDisplay(ClientID from, const std::string& key, const core::Value& value)
{
    std::string name;
    {
        std::lock_guard lock(m_mutex);
        // An unchanged value posts nothing, so repeated requests do not wake the observers.
        if (auto old = m_display.get(key); old && *old == value)
            return;
        core::MutableDictionary d(m_display);
        d.set(key, value);
        m_display = d.build();
        if (key == "brightness") {
            name = kBrightnessNotification;
            // The state carries the bit pattern of the double, not a rounded number: 0.5 becomes
            // 0x3FE0000000000000, and a reader must cast the bits back.
            m_states[name] = std::bit_cast<uint64_t>(value.doubleValue());
        } else if (key == "wristRaised") {
            name = kWristNotification;
            m_states[name] = value.boolValue() ? 1 : 0;
        } else if (key == "orientation") {
            name = kOrientationNotification;
            // Three numbers do not fit in one 64-bit state, so it counts the changes instead: 1
            // after the first, 2 after the second. The vector itself is read from the display
            // state.
            m_states[name] += 1;
        } else if (key == "backlightOn") {
            name = kBacklightNotification;
            m_states[name] = value.boolValue() ? 1 : 0;
        }
    }
    if (!name.empty())
        post(from, name);
}

// The light is on while at least one assertion prevents screen-off. With two such assertions,
// releasing one changes nothing and posts nothing; releasing the second turns it off.
void SystemHub::updateBacklight(ClientID from)
{
    bool on;
    {
        std::lock_guard lock(m_mutex);
        on = std::any_of(m_assertions.begin(), m_assertions.end(), [](const Assertion& a) { return a.preventsScreenOff; });
    }
    setDisplay(from, "backlightOn", on);
}

core::Dictionary SystemHub::displayState() const
{
    std::lock_guard lock(m_mutex);
    return m_display;
}

// The caller must hold `m_mutex`. The front client is the owner of the window most recently made
// visible.
std::optional<SystemHub::ClientID> SystemHub::frontLocked() const
{
    if (m_windows.empty())
        return std::nullopt;
    return m_windows.back().client;
}

std::optional<SystemHub::ClientID> SystemHub::frontClient() const
{
    std::lock_guard lock(m_mutex);
    return frontLocked();
}

// Applies a wearer's action to the display first, then hands it to the clients or the button
// chain, so a client receiving the step finds the display already updated. Returns how many
// clients it was pushed to, or 1 when the chain took it.
size_t SystemHub::deliverWearerStep(ClientID from, const std::string& action, const core::Dictionary& fields)
{
    m_lasting.remember(action, fields);
    if (action == "wrist") {
        // Only "lower" lowers the wrist; any other move, or none, raises it.
        setDisplay(from, "wristRaised", textField(fields, "move") != "lower");
    } else if (action == "orientation") {
        if (auto g = fields.find("gravity"); g && g->isArray() && g->ifArray()->size() == 3) {
            const auto& v = *g->ifArray();
            setDisplay(from, "orientation", core::Array{v[0].doubleValue(), v[1].doubleValue(), v[2].doubleValue()});
        } else {
            constexpr double kRadians = M_PI / 180;
            // Angles come in degrees, and one that is missing or not a number counts as 0.
            auto angle = [&](const char* key) {
                auto v = fields.find(key);
                return v && v->isNumber() ? v->doubleValue() * kRadians : 0.0;
            };
            double pitch = angle("pitch"), roll = angle("roll");
            // The direction of gravity for the given tilt, of length 1. Pitch 0 and roll 0 give 0,
            // 0, -1, the same as the starting orientation; roll 90 gives about 1, 0, 0, and pitch
            // 90 about 0, -1, 0.
            setDisplay(from, "orientation", core::Array{std::sin(roll) * std::cos(pitch), -std::sin(pitch),
                                                        -std::cos(roll) * std::cos(pitch)});
        }
    }
    bool chain;
    std::vector<std::shared_ptr<HubClient>> targets;
    {
        std::lock_guard lock(m_mutex);
        // Read once under the lock, so the choice of targets and the branches below follow the
        // same setting even if it is switched meanwhile.
        chain = m_buttonsThroughChain;
        // Touches belong to the client in front; with no visible window there is no target and the
        // result is 0. Other actions go to every client, except buttons and the switch while the
        // chain handles them.
        if (action == "tap" || action == "touch" || action == "press") {
            if (auto front = frontLocked())
                targets.push_back(linkOf(*front));
        } else if (!(chain && (action == "button" || action == "switch"))) {
            for (auto& [id, c] : m_clients)
                targets.push_back(c.link);
        }
    }
    if (chain && action == "button") {
        auto button = buttonNumber(textField(fields, "button"));
        auto event = eventNumber(textField(fields, "event"));
        // An unknown button or event name reaches nobody. Known ones are translated, so "side"
        // with "long" becomes button 2, event 4.
        if (!button || !event)
            return 0;
        pressButton(*button, *event, [](bool) {});
        // Counts the press as taken without waiting for the listeners' answers, so it is 1 even if
        // none of them consumes it.
        return 1;
    }
    if (chain && action == "switch") {
        // Any position other than "off" counts as on, including a missing one.
        pressButton(3, textField(fields, "position") == "off" ? 5 : 6, [](bool) {});
        return 1;
    }
    for (auto& link : targets)
        link->push(op::kWearerStep, core::Array{action, fields});
    return targets.size();
}

}
