// sim/watchd/WearerPlayer.h
#pragma once
#include <Core/DispatchQueue.h>
#include <Core/Value.h>
#include <System/DistributedNotificationCenter.h>
#include <System/WearerDispatch.h>
#include <sim/watchd/WearerScript.h>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sys {
class SystemChannel;
}

namespace watchd {

// Plays wearer scripts: when a test extension announces its start, the script given for its identifier (or
// the one for any test) starts, its steps timed from then; each step goes through the system to the process
// that plays it (sys::WearerDispatch::deliver). Triggers are the watch's distributed notifications: the tests'
// test-automation posts and the screens' visible texts. Buttons are pressed as the wearer would: a press is
// down, up and press; a double press down, up, down, up and double; a long press down, long and up.
// Timing runs on the player's own queue, on the installed clock.
class WearerPlayer : public std::enable_shared_from_this<WearerPlayer> {
public:
    static constexpr double kPressHold = 0.1;
    static constexpr double kLongHold = 1.0;
    static constexpr double kDoubleGap = 0.08;

    // What became of one step.
    struct Outcome {
        size_t step;
        std::string action;
        std::string what;   // "played", "skipped: ..."
    };

    static std::shared_ptr<WearerPlayer> create(std::shared_ptr<sys::SystemChannel> channel);

    // The script for a test identifier; absent: for any test that has none of its own. Scripts given for the
    // same identifier are played in turn: the first on the test's first start, the second on its second, and
    // the last one given on every later start. An empty script (std::nullopt) is a start without a wearer.
    void setScript(std::optional<int64_t> identifier, std::optional<WearerScript> script);
    // Starts playing when a test starts (and again for each later test).
    void playOnTestStart();
    // Plays a script now (a test's start is now).
    void play(const WearerScript& script);
    void stop();

    std::vector<Outcome> outcomes() const;
    bool isPlaying() const;
    std::function<void(const Outcome&)> onOutcome;   // called on the player's queue
    const std::shared_ptr<core::DispatchQueue>& queue() const { return m_queue; }   // tests wait on it

    explicit WearerPlayer(std::shared_ptr<sys::SystemChannel> channel);

private:
    struct Event {
        std::string name;
        core::Dictionary info;
        double at;
    };
    void observe();
    void startRun(const WearerScript& script);
    void next(uint64_t run);
    void arm(uint64_t run);
    void fire(uint64_t run, std::optional<core::Dictionary> eventInfo);
    void deliver(const WearerScriptStep& step, const core::Dictionary& fields);
    void finishStep(uint64_t run, const std::string& what);
    void onEvent(const std::string& name, const core::Dictionary& info);
    void onTexts(pid_t pid, const std::set<std::string>& texts);
    bool textVisible(const std::string& text) const;
    double now() const;

    std::shared_ptr<sys::SystemChannel> m_channel;
    std::shared_ptr<sys::WearerDispatch> m_dispatch;
    std::shared_ptr<sys::DistributedNotificationCenter> m_center;
    std::shared_ptr<core::DispatchQueue> m_queue;
    std::vector<std::shared_ptr<sys::DistributedNotificationCenter::Observer>> m_observers;

    // Touched only on m_queue.
    std::map<std::optional<int64_t>, std::vector<std::optional<WearerScript>>> m_scripts;
    std::map<std::optional<int64_t>, size_t> m_starts;   // per identifier: the starts seen
    bool m_onTestStart = false;
    uint64_t m_run = 0;
    std::optional<WearerScript> m_script;
    size_t m_index = 0;
    double m_testStart = 0;
    double m_previousStart = 0;
    bool m_waiting = false;   // the current step waits for its trigger
    double m_waitSince = 0;
    std::vector<Event> m_events;
    std::map<pid_t, std::set<std::string>> m_texts;

    mutable std::mutex m_mutex;
    std::vector<Outcome> m_outcomes;
    bool m_playing = false;
};

}
