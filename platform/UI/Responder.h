// platform/UI/Responder.h
#pragma once
#include <Core/Object.h>
#include <memory>
#include <vector>

namespace ui {

class Touch;        // defined by the touch delivery layer
class TouchEvent;   // likewise: the event that carries the touches of one delivery
using TouchSet = std::vector<std::shared_ptr<Touch>>;

// Something that can handle touches. Unhandled touches go up the responder chain (view, its view controller
// when it is the controller's root view, superview, ..., window). One responder of the process at a time is the
// first responder: the one the crown and other non-touch input go to (a scrolling list takes it).
class Responder : public core::Object {
public:
    virtual Responder* nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    // YES when this responder is now the first one (the previous one resigned first); NO when it cannot be.
    virtual bool becomeFirstResponder();
    // YES when this responder is no longer the first one (also when it was not).
    virtual bool resignFirstResponder();
    bool isFirstResponder() const;
    static std::shared_ptr<Responder> currentFirstResponder();

    virtual void touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
    virtual void touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
    virtual void touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
    virtual void touchesCancelled(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
};

}
