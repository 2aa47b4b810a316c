// platform/UI/Transaction.h
#pragma once
#include <UI/AnimationTimingFunction.h>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class TransactionCompletion;

// Groups layer changes: inside begin/commit, changes of animatable properties of layers that are not a view's
// own layer animate implicitly with the transaction's duration (0.25 s by default) and timing function, unless
// actions are disabled. Transactions nest; a setting made in an inner one holds until it commits, and unset
// ones are read from the outer ones. The completion block runs once the transaction has committed and all the
// animations added while it was open have stopped (at once at commit when there were none).
// Main thread only.
//
//     Transaction::begin();
//     Transaction::setAnimationDuration(0.5);
//     Transaction::setAnimationTimingFunction(AnimationTimingFunction::easeOut());
//     Transaction::setCompletionBlock([] { ... });
//     mask->setStrokeEnd(0.6);   // animates over 0.5 s with ease-out
//     Transaction::commit();
class Transaction {
public:
    static void begin();
    static void commit();
    // Ends the implicit transaction of this turn: layers made or first changed so far may animate afterwards.
    static void flush();

    static double animationDuration();
    static void setAnimationDuration(double seconds);
    static std::shared_ptr<AnimationTimingFunction> animationTimingFunction();   // empty: the default timing
    static void setAnimationTimingFunction(std::shared_ptr<AnimationTimingFunction> function);
    static bool disableActions();
    static void setDisableActions(bool disable);
    static void setCompletionBlock(std::function<void()> block);
    // The same, told whether every animation of the transaction finished (view animations use this).
    static void setCompletionBlockWithFinished(std::function<void(bool finished)> block);

    // The completions that an animation added now joins (those of every open transaction that has one).
    static std::vector<std::shared_ptr<TransactionCompletion>> openCompletions();
    static bool isOpen();
};

}
