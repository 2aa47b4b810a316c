// platform/UI/TransactionCompletion.cpp
#include <UI/TransactionCompletion.h>

namespace ui {

void TransactionCompletion::release(bool finished)
{
    if (m_pending > 0)
        --m_pending;
    m_allFinished = m_allFinished && finished;
    runIfDone();
}

void TransactionCompletion::close()
{
    m_closed = true;
    runIfDone();
}

void TransactionCompletion::runIfDone()
{
    if (m_ran || !m_closed || m_pending > 0)
        return;
    // Marked as run and emptied before the call, so a release or close made from inside the block
    // cannot run it a second time.
    m_ran = true;
    auto block = std::move(m_block);
    if (block)
        block(m_allFinished);
}

}
