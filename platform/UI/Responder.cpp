#include <UI/Responder.h>

namespace ui {

// By default a responder passes touches on to the next one.
void Responder::touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event)
{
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
