// platform/Core/Semaphore.h
#pragma once
#include <Core/Clock.h>
#include <memory>
#include <optional>

namespace core {

class Condition;

// A counting semaphore. `wait` takes one signal, blocking until there is one or the deadline (of the installed
// clock) passes; it returns false on time-out. Without a deadline it waits without limit.
class Semaphore {
public:
    static std::shared_ptr<Semaphore> create(long value = 0);
    explicit Semaphore(long value = 0);

    void signal();
    bool wait(std::optional<Deadline> deadline = std::nullopt);

private:
    std::shared_ptr<Condition> m_condition;
    long m_value;
};

}
