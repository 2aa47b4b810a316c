// platform/UI/GestureRecognizer.h
#pragma once
#include <Core/Object.h>
#include <UI/Geometry.h>
#include <UI/Responder.h>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class GestureRecognizer;
class View;

// The toolkit's numbering; a discrete gesture (tap) goes straight from possible to recognized (= ended).
enum class GestureRecognizerState {
    Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5, Recognized = 3,
};

// Optional answers about one recognizer.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    // Asked when the gesture is about to begin (or be recognized); NO makes it fail.
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    // YES lets both recognize from the same touches.
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&) { return false; }
};

// Watches the touches that go down on its view (or the view's subviews) and turns them into a gesture. Its state
// runs: possible -> began -> changed... -> ended or cancelled (continuous gestures), possible -> recognized
// (discrete ones), or possible -> failed; after the gesture it is reset to possible once its touches have ended.
// Each change to began, changed, ended/recognized or cancelled runs the actions. When it begins, the other
// recognizers watching the same touches fail (unless the delegate lets them recognize simultaneously), and with
// cancelsTouchesInView the view is told its touches were cancelled. Main thread only.
class GestureRecognizer : public core::Object {
public:
    using Action = std::function<void(GestureRecognizer&)>;

    explicit GestureRecognizer(Action action = {});
    ~GestureRecognizer() override;

    // `target` only decides how long the action lives; an empty one lives with the recognizer.
    void addTarget(std::weak_ptr<void> target, Action action);
    void addAction(Action action) { addTarget({}, std::move(action)); }
    void removeAllTargets() { m_targets.clear(); }

    GestureRecognizerState state() const { return m_state; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);   // disabling a gesture in progress cancels it
    std::shared_ptr<GestureRecognizerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool on) { m_cancelsTouchesInView = on; }

    View* view() const { return m_view; }
    // Touches currently tracked, their centroid (the last one once they have gone) and each one's place.
    size_t numberOfTouches() const { return m_touches.size(); }
    Point locationInView(const View* view) const;
    Point locationOfTouch(size_t index, const View* view) const;

    // The touch delivery calls these with the touches of this recognizer that changed.
    virtual void touchesBegan(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
    virtual void touchesMoved(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
    virtual void touchesEnded(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
    virtual void touchesCancelled(const TouchSet& touches, const std::shared_ptr<TouchEvent>& event);
    // Back to possible, forgetting the gesture (subclasses clear their own state, then call this).
    virtual void reset();

    const TouchSet& trackedTouches() const { return m_touches; }
    bool isActive() const { return m_state == GestureRecognizerState::Began || m_state == GestureRecognizerState::Changed; }
    bool isFinished() const;   // ended, cancelled or failed: waiting for reset
    // Attached by View::addGestureRecognizer; cleared when the view lets go or goes.
    void setView(View* view) { m_view = view; }
    // Called after a delivery: resets a finished recognizer whose touches have all ended.
    void settleAfterDelivery();
    // Another recognizer of the same touches began: this one fails unless both may recognize together.
    void otherRecognizerBegan(GestureRecognizer& other);

protected:
    // Moves the state; began and recognized first ask the delegate (and the view), which may make it fail.
    void setState(GestureRecognizerState state);
    void track(const TouchSet& touches);
    void untrack(const TouchSet& touches);   // the centroid before they go stays as the location
    void noteTouchesMoved();

private:
    struct TargetAction {
        std::weak_ptr<void> target;
        bool hasTarget = false;
        Action action;
    };
    void sendActions();

    GestureRecognizerState m_state = GestureRecognizerState::Possible;
    std::vector<TargetAction> m_targets;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    View* m_view = nullptr;   // non-owning; the view's list clears it
    TouchSet m_touches;
    Point m_lastCentroid;   // root coordinates; the location once every touch has gone
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
};

}
