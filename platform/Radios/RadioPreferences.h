// platform/Radios/RadioPreferences.h
#pragma once
#include <memory>
#include <mutex>

namespace core {
class DispatchQueue;
}

class RadioPreferences;

class RadioPreferencesDelegate {
public:
    virtual ~RadioPreferencesDelegate() = default;
    // Airplane mode changed; called on the preferences' queue.
    virtual void airplaneModeChanged() = 0;
};

// Preference domain and key of airplane mode, one setting of the watch shared by every process.
inline constexpr const char* kRadioPreferencesDomain = "com.tamber.radios";
inline constexpr const char* kRadioPreferencesAirplaneModeKey = "AirplaneMode";

// The radios' preferences: airplane mode. An object is bound to a queue; its reads and writes may block and
// belong there. The delegate (held weakly) hears every change on that queue; with `notifyForExternalChangesOnly`
// it does not hear the changes this object made itself.
class RadioPreferences : public std::enable_shared_from_this<RadioPreferences> {
public:
    static std::shared_ptr<RadioPreferences> create(std::shared_ptr<core::DispatchQueue> queue);
    ~RadioPreferences();

    bool airplaneMode() const;
    void setAirplaneMode(bool on);

    bool notifyForExternalChangesOnly() const { return m_externalOnly; }
    void setNotifyForExternalChangesOnly(bool on) { m_externalOnly = on; }
    void setDelegate(std::weak_ptr<RadioPreferencesDelegate> delegate);
    const std::shared_ptr<core::DispatchQueue>& queue() const { return m_queue; }

    // The simulated watch: airplane mode changed elsewhere (another process, the wearer).
    static void externalAirplaneModeChange(bool on);

    explicit RadioPreferences(std::shared_ptr<core::DispatchQueue> queue);

private:
    static void broadcast(const RadioPreferences* changer);
    void tell(bool ownChange);

    std::shared_ptr<core::DispatchQueue> m_queue;
    mutable std::mutex m_mutex;
    std::weak_ptr<RadioPreferencesDelegate> m_delegate;
    bool m_externalOnly = false;
};
