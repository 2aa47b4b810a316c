// sim/shellhost/ShellRecorder.h
#pragma once
#include <Core/Value.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What the shell process saw, for the simulated watch's report: the watch's settings before and after, every
// system-wide post of the settings' names with its state and poster, and what the shell's bundles asked of the
// platform (statistics, companion syncs, pings, route picks, lock, navigation, recordings, opened locations).
class ShellRecorder : public std::enable_shared_from_this<ShellRecorder> {
public:
    static std::shared_ptr<ShellRecorder> create();
    ~ShellRecorder();

    void start();                 // records the settings "before" and begins listening
    core::Dictionary finish();    // the settings "after" and everything recorded
    static core::Dictionary settings();
    void note(const std::string& event);   // a shell event ("glance shown" ...)

private:
    std::mutex m_mutex;
    core::Dictionary m_before;
    std::vector<core::Value> m_posts;
    std::vector<core::Value> m_events;
    std::vector<int> m_tokens;
};
