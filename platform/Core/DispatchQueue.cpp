#include <Core/DispatchQueue.h>

#include <Core/Condition.h>
#include <Core/RunLoop.h>
#include <Core/Thread.h>
#include <Core/Timer.h>
#include <Core/VirtualClock.h>
#include <Core/WorkerPool.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <utility>

namespace core {

namespace {

// The queues whose blocks the calling thread is running, innermost last; a sync onto another thread carries
// the caller's list along, so that a cycle of syncs back to a queue is seen wherever it closes.
thread_local std::vector<const DispatchQueue*> t_context;
thread_local std::weak_ptr<DispatchQueue> t_currentQueue;

class ContextScope {
public:
    ContextScope(std::vector<const DispatchQueue*> context, std::weak_ptr<DispatchQueue> queue)
        : m_savedContext(std::exchange(t_context, std::move(context)))
        , m_savedQueue(std::exchange(t_currentQueue, std::move(queue)))
    {
    }
    ~ContextScope()
    {
        t_context = std::move(m_savedContext);
        t_currentQueue = std::move(m_savedQueue);
    }

private:
    std::vector<const DispatchQueue*> m_savedContext;
    std::weak_ptr<DispatchQueue> m_savedQueue;
};

// The thread that holds the delayed blocks of every queue but the main one (whose delays are timers of the
// main run loop). Stopped and joined at exit.
struct DelayThread {
    std::shared_ptr<RunLoop> loop;
    std::unique_ptr<Thread> thread;
};

RunLoop& delayLoop()
{
    static DelayThread* delays = [] {
        auto* d = new DelayThread;
        std::promise<std::shared_ptr<RunLoop>> started;
        d->thread = std::make_unique<Thread>("core.delays", [&started] {
            auto loop = RunLoop::current();
            // Announced from inside run(): a virtual advance must find the loop running from the start.
            loop->performBlock([&started, loop] { started.set_value(loop); });
            loop->run();
        });
        d->loop = started.get_future().get();
        std::atexit([] {
            auto* d = delays;
            d->loop->performBlock([loop = d->loop] { loop->stop(); });
            d->thread->join();
        });
        return d;
    }();
    return *delays->loop;
}

}

std::shared_ptr<DispatchQueue> DispatchQueue::main()
{
    static auto* queue = new std::shared_ptr<DispatchQueue>(std::make_shared<DispatchQueue>(Kind::Main, "main"));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::global()
{
    static auto* queue = new std::shared_ptr<DispatchQueue>(std::make_shared<DispatchQueue>(Kind::Global, "global"));
    return *queue;
}

std::shared_ptr<DispatchQueue> DispatchQueue::create(std::string label)
{
    return std::make_shared<DispatchQueue>(Kind::Serial, std::move(label));
}

DispatchQueue::DispatchQueue(Kind kind, std::string label) : m_kind(kind), m_label(std::move(label)) {}

std::shared_ptr<DispatchQueue> DispatchQueue::current()
{
    if (auto queue = t_currentQueue.lock())
        return queue;
    if (isMainThread())
        return main();
    return {};
}

bool DispatchQueue::isCurrent() const
{
    if (std::find(t_context.begin(), t_context.end(), this) != t_context.end())
        return true;
    return m_kind == Kind::Main && isMainThread() && t_context.empty();
}

void DispatchQueue::runInContext(const Block& block)
{
    auto context = t_context;
    context.push_back(this);
    ContextScope scope(std::move(context), weak_from_this());
    block();
}

void DispatchQueue::enqueue(Block raw)
{
    switch (m_kind) {
    case Kind::Main:
        RunLoop::main()->performBlock(std::move(raw));
        return;
    case Kind::Global:
        WorkerPool::shared().submit(std::move(raw));
        return;
    case Kind::Serial: {
        {
            std::lock_guard lock(m_mutex);
            m_pending.push_back(std::move(raw));
            if (m_draining)
                return;
            m_draining = true;
        }
        if (WorkerPool::shared().submit([self = shared_from_this()] { self->drain(); }))
            return;
        // The pool has shut down: nothing will drain this queue, and its blocks (which hold the queue) must not
        // keep each other alive. They are destroyed outside the lock, since a block's captures may enqueue again.
        std::deque<Block> dropped;
        {
            std::lock_guard lock(m_mutex);
            dropped.swap(m_pending);
            m_draining = false;
        }
        return;
    }
    }
}

void DispatchQueue::drain()
{
    for (;;) {
        Block block;
        {
            std::lock_guard lock(m_mutex);
            if (m_pending.empty()) {
                m_draining = false;
                return;
            }
            block = std::move(m_pending.front());
            m_pending.pop_front();
        }
        block();
    }
}

void DispatchQueue::async(Block block)
{
    enqueue([self = shared_from_this(), block = std::move(block)] { self->runInContext(block); });
}

void DispatchQueue::sync(const Block& block)
{
    if (m_kind == Kind::Global) {
        runInContext(block);
        return;
    }
    bool sameQueue = std::find(t_context.begin(), t_context.end(), this) != t_context.end()
        || (m_kind == Kind::Main && isMainThread());
    if (sameQueue) {
        std::fprintf(stderr, "[core] DispatchQueue::sync onto queue \"%s\" from a block running on it: this would "
                             "deadlock\n", m_label.c_str());
        std::abort();
    }
    auto done = Condition::create();
    bool finished = false;
    auto context = t_context;
    context.push_back(this);
    enqueue([&, self = shared_from_this()] {
        {
            ContextScope scope(context, self);
            block();
        }
        std::lock_guard lock(done->mutex());
        finished = true;
        done->notifyAll();
    });
    std::unique_lock lock(done->mutex());
    done->wait(lock, [&] { return finished; });
}

void DispatchQueue::after(double delay, Block block)
{
    auto self = shared_from_this();
    if (m_kind == Kind::Main) {
        RunLoop::main()->performAfter(delay, [self, block = std::move(block)] { self->runInContext(block); });
        return;
    }
    // The advance that made this due waits until the queue has run it.
    delayLoop().performAfter(delay, [self, block = std::move(block)] { self->asyncSettled(block); });
}

void DispatchQueue::asyncSettled(Block block)
{
    if (auto clock = VirtualClock::installed())
        async([block = std::move(block), handoff = clock->handOver()] { block(); });
    else
        async(std::move(block));
}

}
