// platform/UI/AnimationList.cpp
#include <Core/RunLoop.h>
#include <UI/AnimationEngine.h>
#include <UI/AnimationList.h>
#include <UI/AnimationRecord.h>
#include <UI/TransactionCompletion.h>

namespace ui {

// Stamps a new list with the current implicit-transaction generation, and on destruction tells the
// completions of records that had not stopped that their animations did not finish.
AnimationList::AnimationList() : m_generation(AnimationEngine::shared().generationForNewLayer()) {}

AnimationList::~AnimationList()
{
    std::vector<std::shared_ptr<TransactionCompletion>> waiting;
    for (auto& record : m_records)
        if (!record->stopped)
            waiting.insert(waiting.end(), record->completions.begin(), record->completions.end());
    if (waiting.empty())
        return;
    // Not from inside a destructor: completion blocks run arbitrary code.
    core::RunLoop::main()->performBlock([waiting = std::move(waiting)] {
        // The block owns these pointers, so the completions outlive the list they came from.
        for (auto& completion : waiting)
            completion->release(false);
    });
}

}
