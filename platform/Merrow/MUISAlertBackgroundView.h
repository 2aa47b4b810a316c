// platform/Merrow/MUISAlertBackgroundView.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Merrow/MUISAlertBackground.h>
#include <Merrow/MUISAlertPlatterBackground.h>
#include <UI/ImageView.h>
#include <memory>

class MUISAlertViewController;

// A full-size view that shows its alert's background blurred, and the source the wrist framework's blur views
// blur. It observes MUISAlertViewControllerBackgroundDidChangeNotification from its creation until it goes or
// is told to stop, and applies the background of the alert it lies in whenever that alert posts it. Moved to a
// window while still showing nothing, it looks its alert view controller up the responder chain and applies
// that one's background; each move to a window is announced with ZUICBlurViewSourceDidMoveToWindowNotification.
class MUISAlertBackgroundView : public ui::View, public MUISAlertPlatterViewBackgroundSource {
public:
    explicit MUISAlertBackgroundView(const ui::Rect& frame);   // initWithFrame:
    ~MUISAlertBackgroundView() override;

    // Shows the background's image blurred (or nothing), keeps the background and invalidates the blurs of
    // this view.
    void applyBackground(const std::shared_ptr<MUISAlertBackground>& background);
    void backgroundDidChangeNotification(const core::Notification& notification);
    void startObservingBackgroundChanges();
    void stopObservingBackgroundChanges();
    bool observesBackgroundChanges() const { return m_observesBackgroundChanges; }
    void setObservesBackgroundChanges(bool observes);
    bool isObservingBackgroundChanges() const { return m_observingBackgroundChanges; }
    void setObservingBackgroundChanges(bool observing) { m_observingBackgroundChanges = observing; }

    // The first MUISAlertViewController up the responder chain from this view; empty when there is none.
    MUISAlertViewController* alertViewController() const;

    const std::shared_ptr<ui::ImageView>& backgroundView() const { return m_backgroundView; }
    void setBackgroundView(std::shared_ptr<ui::ImageView> view) { m_backgroundView = std::move(view); }
    const std::shared_ptr<MUISAlertBackground>& background() const { return m_background; }
    void setBackground(std::shared_ptr<MUISAlertBackground> background) { m_background = std::move(background); }

    void didMoveToWindow() override;

    // Blur source: the background's image unblurred.
    std::shared_ptr<ui::Image> snapshotImage() const override;
    bool postsDidMoveToWindowNotification() const override { return true; }

private:
    bool m_observesBackgroundChanges = false;
    bool m_observingBackgroundChanges = false;
    std::shared_ptr<ui::ImageView> m_backgroundView;
    std::shared_ptr<MUISAlertBackground> m_background;
    std::shared_ptr<core::NotificationCenter::Token> m_observer;
};
