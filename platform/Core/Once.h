// platform/Core/Once.h
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace core {

// Runs a block once per Once: the first `call` runs it, concurrent calls wait until it has finished, later ones
// return at once. A call from inside the block itself would deadlock and aborts with a message. If the block
// throws, the Once stays unrun and the exception propagates. `resetForTesting` makes the next call run again.
//
//     static core::Once once;
//     once.call([] { s_instance = std::make_shared<Thing>(); });
class Once {
public:
    void call(const std::function<void()>& block);
    bool hasRun() const;
    void resetForTesting();

private:
    enum class State { NotRun, Running, Done };
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    State m_state = State::NotRun;
    std::thread::id m_runner;
};

}
