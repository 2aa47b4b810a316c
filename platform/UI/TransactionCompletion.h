// platform/UI/TransactionCompletion.h
#pragma once
#include <functional>

namespace ui {

// The completion of a transaction or a view animation: it runs once the transaction has committed and every
// animation added while it was open has stopped, with finished true when all of them ran their whole course.
class TransactionCompletion {
public:
    explicit TransactionCompletion(std::function<void(bool finished)> block) : m_block(std::move(block)) {}

    void retain() { ++m_pending; }       // an animation joined
    void release(bool finished);         // one of them stopped
    void close();                        // the transaction committed
    bool hasRun() const { return m_ran; }

private:
    void runIfDone();
    std::function<void(bool)> m_block;
    int m_pending = 0;
    bool m_closed = false;
    bool m_allFinished = true;
    bool m_ran = false;
};

}
