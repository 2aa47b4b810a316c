// platform/Core/DispatchGroup.h
#pragma once
#include <Core/Clock.h>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace core {

class Condition;
class DispatchQueue;

// Tracks a set of tasks: `enter` / `leave` around each (or `async` in the group); when the count drops to zero,
// every `notify` block is submitted to its queue and waiters return. A notify on an empty group is submitted at
// once. A `leave` without a matching `enter` is a programming error and aborts with a message.
class DispatchGroup : public std::enable_shared_from_this<DispatchGroup> {
public:
    using Block = std::function<void()>;
    static std::shared_ptr<DispatchGroup> create();
    DispatchGroup();

    void enter();
    void leave();
    void async(const std::shared_ptr<DispatchQueue>& queue, Block block);
    void notify(const std::shared_ptr<DispatchQueue>& queue, Block block);
    // True once the group is empty; false when the deadline (installed clock) passed first.
    bool wait(std::optional<Deadline> deadline = std::nullopt);

private:
    std::shared_ptr<Condition> m_condition;
    long m_count = 0;
    std::vector<std::pair<std::shared_ptr<DispatchQueue>, Block>> m_notify;
};

}
