// platform/System/SystemHub.h
#pragma once
#include <Core/Value.h>
#include <System/HubClient.h>
#include <System/LastingSteps.h>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sys {

// What the processes of one watch share, kept in one place: the system server holds one for all its clients;
// a process without a server holds one for itself. Clients send the operations of SystemProtocol.h through
// `handle`; the hub pushes deliveries back through each client's HubClient.
//
// - Notifications: registrations by (client, token) per name; a post reaches every registration once, with
//   the poster's pid and uid and the name's 64-bit state.
// - Distributed notifications: observers by name (empty: all) and object; posts carry a user-info dictionary.
// - Buttons: listeners of every client in one chain, highest priority first (equal ones in order of adding);
//   an offer goes down the chain until a listener consumes it.
// - Windows: the last client to show a key window is in front until it hides it.
// - Display: brightness, backlight (on while an assertion prevents screen-off), wrist, orientation; each change
//   sets the state of its notification name and posts it.
// - Wearer steps: touches go to the front client, buttons and the switch down the chain (`setButtonsThroughChain`)
//   or to every client, everything else to every client. The steps that leave lasting state (LastingSteps) are
//   kept for the clients that ask for them later.
// A removed client loses its registrations, observers, listeners, windows and assertions.
class SystemHub : public std::enable_shared_from_this<SystemHub> {
public:
    using ClientID = uint64_t;
    using Reply = std::function<void(core::Array)>;

    static constexpr const char* kBrightnessNotification = "com.tamber.display.brightness";
    static constexpr const char* kBacklightNotification = "com.tamber.display.backlight";
    static constexpr const char* kWristNotification = "com.tamber.display.wrist";
    static constexpr const char* kOrientationNotification = "com.tamber.display.orientation";
    static constexpr double kDefaultBrightness = 0.5;
    // The ringer switch's position as the shell publishes it (state 1 ringing, 0 silent), kept in step with
    // the switch.
    static constexpr const char* kRingerStateNotification = "com.tamber.lobbor.ringerstate";

    static std::shared_ptr<SystemHub> create();

    ClientID addClient(std::shared_ptr<HubClient> client, ClientCredentials credentials);
    void removeClient(ClientID client);
    size_t clientCount() const;
    std::optional<ClientCredentials> credentials(ClientID client) const;

    // One operation from a client. `reply` is empty when the client does not wait for an answer; operations
    // that answer call it once (possibly later, for a button press). Unknown operations and bad arguments are
    // refused: answered with an empty array, and the answer says whether it was handled.
    bool handle(ClientID client, const std::string& operation, const core::Array& arguments, Reply reply);

    // The wearer's buttons go through the button chain (a server) instead of to each client (in-process).
    void setButtonsThroughChain(bool chain);
    // The switch's position before it first moves (the watch's profile), and so the ringer state.
    void seedSwitch(bool on);

    // Hub-side helpers for the server's own users (the wearer player) and tests.
    std::optional<ClientID> frontClient() const;
    core::Dictionary displayState() const;
    uint64_t state(const std::string& name) const;

private:
    struct Registration {
        ClientID client;
        int64_t token;
        std::string name;
    };
    struct Observer {
        ClientID client;
        int64_t observer;
        std::string name;
        std::optional<std::string> object;
    };
    struct Listener {
        ClientID client;
        int64_t token;
        int64_t priority;
        uint64_t order;
    };
    struct Window {
        ClientID client;
        int64_t window;
    };
    struct Assertion {
        ClientID client;
        int64_t id;
        std::string reason;
        bool preventsScreenOff;
        bool preventsGestures;
    };
    struct Client {
        std::shared_ptr<HubClient> link;
        ClientCredentials credentials;
    };
    using Delivery = std::pair<std::shared_ptr<HubClient>, core::Array>;

    void post(ClientID from, const std::string& name);
    void postDistributed(ClientID from, const std::string& name, const core::Value& object, const core::Dictionary& info);
    void pressButton(int64_t button, int64_t event, std::function<void(bool)> done);
    void offer(std::shared_ptr<std::vector<Listener>> chain, size_t index, core::Array event,
               std::function<void(bool)> done);
    void setDisplay(ClientID from, const std::string& key, const core::Value& value);
    void updateBacklight(ClientID from);
    size_t deliverWearerStep(ClientID from, const std::string& action, const core::Dictionary& fields);
    std::shared_ptr<HubClient> linkOf(ClientID client) const;
    std::optional<ClientID> frontLocked() const;

    mutable std::mutex m_mutex;
    std::map<ClientID, Client> m_clients;
    ClientID m_nextClient = 1;
    std::vector<Registration> m_registrations;
    std::map<std::string, uint64_t> m_states;
    std::vector<Observer> m_observers;
    std::vector<Listener> m_listeners;
    uint64_t m_nextOrder = 0;
    std::optional<bool> m_switchOn;
    std::vector<Window> m_windows;   // the front one last
    std::vector<Assertion> m_assertions;
    core::Dictionary m_display;
    bool m_backlightOn = false;
    bool m_buttonsThroughChain = false;
    LastingSteps m_lasting;
};

}
