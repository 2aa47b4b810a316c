/*
 * Keeps the process's one first responder and passes unhandled touches up the chain. The holder is
 * a weak reference guarded by a mutex, so a destroyed responder simply stops being first. A change
 * of holder asks the old one to resign before the new one is stored.
 */
#include <UI/Responder.h>

#include <mutex>

namespace ui {

namespace {
std::mutex s_firstMutex;
std::weak_ptr<core::Object> s_first;
}

bool Responder::becomeFirstResponder()
{
    if (!canBecomeFirstResponder())
        return false;
    auto current = currentFirstResponder();
    if (current.get() == this)
        return true;
    // No lock is held here, because resignFirstResponder takes the same non-recursive mutex. A
    // refusal leaves the current holder in place.
    if (current && !current->resignFirstResponder())
        return false;
    std::lock_guard lock(s_firstMutex);
    s_first = weak_from_this();
    return true;
}

bool Responder::resignFirstResponder()
{
    std::lock_guard lock(s_firstMutex);
    // Clearing only its own entry keeps a late resignation from removing another responder.
    if (s_first.lock().get() == this)
        s_first.reset();
    return true;
}

bool Responder::isFirstResponder() const
{
    std::lock_guard lock(s_firstMutex);
    return s_first.lock().get() == this;
}

std::shared_ptr<Responder> Responder::currentFirstResponder()
{
    std::lock_guard lock(s_firstMutex);
    return std::dynamic_pointer_cast<Responder>(s_first.lock());
}

// By default a responder passes touches on to the next one.
void Responder::touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    // A chain without a next responder drops the touches.
    if (auto* next = nextResponder())
        next->touchesBegan(touches, event);
}

void Responder::touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    if (auto* next = nextResponder())
        next->touchesMoved(touches, event);
}

void Responder::touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    if (auto* next = nextResponder())
        next->touchesEnded(touches, event);
}

void Responder::touchesCancelled(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
    if (auto* next = nextResponder())
        next->touchesCancelled(touches, event);
}

}
