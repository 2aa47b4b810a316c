// platform/Core/DispatchQueue.h
#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

// A queue of blocks:
//  - `main()`: drains into the main thread's run loop (RunLoop::main()), one block per perform, in order;
//  - `create(label)`: a named serial queue; its blocks run one at a time, in order, on a worker of the global pool;
//  - `global()`: the concurrent global queue, a pool of workers that starts a new one whenever work arrives and
//    none is idle (blocks may block their worker without limit; see WorkerPool).
// `sync` runs the block and returns when it has run; on a serial queue (or the main queue) from a block of that
// same queue, directly or through other `sync`s, it would deadlock and aborts with a message instead.
// `after` runs the block after a delay of the installed clock (under a virtual clock, when time is advanced).
class DispatchQueue : public std::enable_shared_from_this<DispatchQueue> {
public:
    using Block = std::function<void()>;
    enum class Kind { Main, Serial, Global };

    static std::shared_ptr<DispatchQueue> main();
    static std::shared_ptr<DispatchQueue> global();
    static std::shared_ptr<DispatchQueue> create(std::string label);
    // The queue whose block the calling thread runs (the main queue on the main thread), else empty.
    static std::shared_ptr<DispatchQueue> current();

    const std::string& label() const { return m_label; }
    Kind kind() const { return m_kind; }
    bool isCurrent() const;   // the calling thread runs a block of this queue (or of a sync onto it)

    void async(Block block);
    // As async, for deliveries that stand for time passing on the watch (sensor events, packets): under a
    // virtual clock the advance that is running, or the next one, waits until the block has run.
    void asyncSettled(Block block);
    void sync(const Block& block);
    void after(double delay, Block block);

    DispatchQueue(Kind kind, std::string label);   // use the factories

private:
    void enqueue(Block raw);   // without setting the queue context: the block sets its own
    void drain();
    void runInContext(const Block& block);

    const Kind m_kind;
    const std::string m_label;
    std::mutex m_mutex;              // serial queues: the pending blocks
    std::deque<Block> m_pending;
    bool m_draining = false;
};

}
