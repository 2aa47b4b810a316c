// sim/shellhost/ShellWearer.h
#pragma once
#include <Core/Timer.h>
#include <functional>
#include <memory>
#include <sim/watchd/WearerScript.h>
#include <string>
#include <vector>

// Plays a wearer script inside the shell process, on the main run loop: each step after its delay (from the
// previous step's start, or from the script's start), once its text trigger shows on one of the shell's
// screens; the step goes to this process's wearer dispatch (touches on the key window, buttons down the button
// chain, the battery to the device). Test-automation events never come in the shell: a step waiting for one
// is skipped after its time-out.
class ShellWearer : public std::enable_shared_from_this<ShellWearer> {
public:
    static constexpr double kTriggerPoll = 0.1;
    static constexpr double kDefaultTriggerTimeout = 10;

    static std::shared_ptr<ShellWearer> create(watchd::WearerScript script);
    void start(std::function<void()> finished);
    void stop();
    bool isFinished() const { return m_finished; }
    const std::vector<std::string>& played() const { return m_played; }   // "step 2 (tap)", "step 3 skipped" ...

    // The texts of the visible labels of this process's visible windows.
    static std::vector<std::string> visibleTexts();

    explicit ShellWearer(watchd::WearerScript script) : m_script(std::move(script)) {}

private:
    void begin(size_t index);
    void waitForTrigger(size_t index, double waited);
    void schedule(size_t index, double delay);
    void play(size_t index);
    void finish();

    watchd::WearerScript m_script;
    std::function<void()> m_finishedHandler;
    std::shared_ptr<core::Timer> m_timer;
    std::shared_ptr<core::Timer> m_scriptTimeout;
    double m_scriptStart = 0;
    double m_previousStart = 0;
    bool m_finished = false;
    std::vector<std::string> m_played;
};
