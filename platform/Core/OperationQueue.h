// platform/Core/OperationQueue.h
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace core {

class Condition;
class DispatchQueue;

// Runs operations (blocks) with at most `maxConcurrentOperationCount` running at once (kDefaultMaxConcurrent:
// no limit; 1: one at a time, in order), on the global queue, or on the main queue for `mainQueue()`.
// `cancelAllOperations` drops the operations that have not started; running ones finish.
// `waitUntilAllOperationsAreFinished` blocks until none is pending or running; called from one of the queue's
// own operations it would deadlock and aborts with a message.
class OperationQueue : public std::enable_shared_from_this<OperationQueue> {
public:
    using Operation = std::function<void()>;
    static constexpr long kDefaultMaxConcurrent = -1;

    static std::shared_ptr<OperationQueue> create(std::string name = {});
    static std::shared_ptr<OperationQueue> mainQueue();
    // The queue whose operation the calling thread runs (the main queue on the main thread), else empty.
    static std::shared_ptr<OperationQueue> current();
    OperationQueue(std::string name, std::shared_ptr<DispatchQueue> target);

    const std::string& name() const { return m_name; }
    long maxConcurrentOperationCount() const;
    void setMaxConcurrentOperationCount(long count);   // negative: no limit; 0: nothing starts until raised

    void addOperation(Operation operation);
    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();
    size_t operationCount() const;   // pending and running

private:
    void startReadyLocked();
    void operationEnded();
    bool mayStartLocked() const;

    const std::string m_name;
    const std::shared_ptr<DispatchQueue> m_target;
    std::shared_ptr<Condition> m_condition;   // its mutex guards everything below
    std::deque<Operation> m_pending;
    long m_max = kDefaultMaxConcurrent;
    long m_running = 0;
};

}
