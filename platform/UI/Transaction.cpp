// platform/UI/Transaction.cpp
#include <UI/AnimationEngine.h>
#include <UI/Transaction.h>
#include <UI/TransactionCompletion.h>
#include <optional>

namespace ui {

namespace {
// The settings of one begin/commit level. An empty member means "not set here", which sends the
// lookup on to the next level out.
struct Frame {
    std::optional<double> duration;
    std::shared_ptr<AnimationTimingFunction> timing;
    bool timingSet = false;
    std::optional<bool> disableActions;
    std::shared_ptr<TransactionCompletion> completion;
};

// Each thread has its own stack, so a begin must be matched by a commit on the same thread.
std::vector<Frame>& stack()
{
    thread_local std::vector<Frame> frames;
    return frames;
}

// Settings made outside begin/commit belong to the implicit transaction of the current turn.
Frame& implicitFrame()
{
    thread_local Frame frame;
    return frame;
}

Frame& top() { return stack().empty() ? implicitFrame() : stack().back(); }

// Returns the first value that is set, from the newest frame outwards, and then whatever the
// implicit frame holds, which may be empty too. An optional holding false counts as set, so an
// inner setDisableActions(false) wins over an outer true. A null timing function counts as unset
// and lets the outer one show through.
template <typename Get>
auto innermost(Get get) -> decltype(get(std::declval<Frame&>()))
{
    auto& frames = stack();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it)
        if (auto v = get(*it))
            return v;
    return get(implicitFrame());
}
}

void Transaction::begin() { stack().emplace_back(); }

void Transaction::commit()
{
    auto& frames = stack();
    if (frames.empty())
        return;
    // The frame leaves the stack before its completion is closed, because closing may run the
    // block at once and the block may open transactions of its own.
    Frame frame = std::move(frames.back());
    frames.pop_back();
    // Only the outermost commit closes the generation; an inner one leaves it open.
    if (frames.empty())
        AnimationEngine::shared().closeGeneration();
    if (frame.completion)
        frame.completion->close();
}

void Transaction::flush()
{
    implicitFrame() = Frame{};
    AnimationEngine::shared().closeGeneration();
}

double Transaction::animationDuration()
{
    // With 0.5 set outside and nothing inside this gives 0.5; with nothing set at any level, 0.25.
    auto d = innermost([](Frame& f) { return f.duration; });
    return d ? *d : 0.25;
}

void Transaction::setAnimationDuration(double seconds) { top().duration = seconds; }

std::shared_ptr<AnimationTimingFunction> Transaction::animationTimingFunction()
{
    return innermost([](Frame& f) { return f.timing; });
}

void Transaction::setAnimationTimingFunction(std::shared_ptr<AnimationTimingFunction> function)
{
    top().timing = std::move(function);
}

bool Transaction::disableActions()
{
    auto v = innermost([](Frame& f) { return f.disableActions; });
    return v.value_or(false);
}

void Transaction::setDisableActions(bool disable) { top().disableActions = disable; }

void Transaction::setCompletionBlock(std::function<void()> block)
{
    setCompletionBlockWithFinished([block = std::move(block)](bool) {
        if (block)
            block();
    });
}

void Transaction::setCompletionBlockWithFinished(std::function<void(bool)> block)
{
    if (stack().empty())
        return;   // the implicit transaction has no commit of its own to wait for
    // A second call in the same transaction replaces the completion, so commit closes only the
    // last one set.
    top().completion = std::make_shared<TransactionCompletion>(std::move(block));
}

std::vector<std::shared_ptr<TransactionCompletion>> Transaction::openCompletions()
{
    std::vector<std::shared_ptr<TransactionCompletion>> out;
    for (auto& f : stack())
        if (f.completion)
            out.push_back(f.completion);
    return out;
}

bool Transaction::isOpen() { return !stack().empty(); }

}
