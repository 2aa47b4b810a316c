// migration/MRLAlertSheetViewController.h
#pragma once
#include <Core/NotificationCenter.h>
#include <Merrow/MUISAlertBackgroundView.h>
#include <UI/AnimationDelegate.h>
#include <UI/AnimationSpring.h>
#include <UI/AttributedString.h>
#include <UI/ViewController.h>
#include <Zestor/ZUICActionSheetItem.h>
#include <Zestor/ZUICHyphenatedLabel.h>
#include <Zestor/ZUICTableView.h>
#include <migration/MRLAlertSheetViewControllerDelegate.h>
#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// A full-screen alert sheet: a title and a message centred above a list of action rows, over a blurred
// background, sliding in from below the screen with a spring and out the same way. Tapping a row runs its
// item's handler; the sheet stays until it is dismissed. Sizes, fonts and the slide come from one of two
// fixed tables, chosen once per process by the device variant.
//
//   auto sheet = MRLAlertSheetViewController::alertSheetControllerWithActions({ok, cancel}, "TITLE", "MESSAGE");
//   window->setRootViewController(sheet);
//   sheet->animatePresentationWithCompletion([] {});
class MRLAlertSheetViewController : public ui::ViewController,
                                    public ZUICTableViewDataSource,
                                    public ZUICTableViewDelegate,
                                    public ui::AnimationDelegate {
public:
    using Actions = std::vector<std::shared_ptr<ZUICActionSheetItem>>;
    using Spec = std::array<float, 20>;
    // Reuse identifier for the action rows' cells.
    static constexpr const char* kCellIdentifier = "ActionSheetItemCellIdentifier";
    // Key under which the presentation slide sits on the content view's layer. It is there from
    // the start of the slide and gone once the slide has ended, so a lookup tells whether one is
    // running.
    static constexpr const char* kSlideInKey = "slide_in";
    static constexpr const char* kSlideOutKey = "slide_out";

    static const Spec& compactSpec();
    static const Spec& regularSpec();
    // The table of this process, chosen on first use by the device variant (0 compact, any other regular).
    static void _setupSpec();
    // Callers read it by index. Entry 0 is the slide's duration in seconds, entry 15 a margin that
    // counts twice in the header's height, and entry 17 the title's point size: 15 in the compact
    // table, 16 in the regular one.
    static const Spec& spec();
    // Forgets the chosen table so that the next use reads the device variant again; without it a
    // changed device has no effect.
    static void resetSpecForTesting();

    static std::shared_ptr<MRLAlertSheetViewController> alertSheetControllerWithActions(Actions actions,
                                                                                        std::optional<std::string> message);
    static std::shared_ptr<MRLAlertSheetViewController> alertSheetControllerWithActions(Actions actions,
                                                                                        std::optional<std::string> title,
                                                                                        std::optional<std::string> message);
    static std::shared_ptr<MRLAlertSheetViewController> alertSheetControllerWithActions(
        Actions actions, std::optional<std::string> title, std::optional<std::string> message,
        std::optional<ui::AttributedString> attributedMessage);

    MRLAlertSheetViewController();
    ~MRLAlertSheetViewController() override;

    // Setting the text already shown asks for no layout; the same holds for the two message
    // setters.
    void setTitle(std::string title) override;
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message);
    const std::optional<ui::AttributedString>& attributedMessage() const { return m_attributedMessage; }
    // Once set, this text is what the message label shows, even when a plain message is present.
    // Equality goes by content, so a newly built but equal string leaves the layout alone.
    void setAttributedMessage(std::optional<ui::AttributedString> message);
    const Actions& actions() const { return m_actions; }
    void setActions(Actions actions);
    // Null when no delegate was set or the one set has been destroyed, so the result needs a check
    // before use.
    std::shared_ptr<MRLAlertSheetViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<MRLAlertSheetViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    // The content view's centre is at its final place, half the screen height, as soon as this is
    // called; only the layer's animation shows the movement. The completion runs once, when the
    // slide ends, and may be empty.
    void animatePresentationWithCompletion(std::function<void()> completion);
    // Moves the centre one screen height down at once: with a height of 200 it goes from 100 to
    // 300. When the slide ends, the background view leaves its superview and is released, and the
    // completion runs.
    void animateDismissalWithCompletion(std::function<void()> completion);
    // Widened from a float, so it equals the double value of 0.91f in the compact table, not the
    // literal 0.91.
    double animationDurationForPresentation() const { return spec()[0]; }
    double animationDurationForDismissal() const { return spec()[0]; }
    // Returns a copy of the function, which is empty again once the presentation has ended.
    std::function<void()> presentationCompletionHandler() const;
    std::function<void()> dismissalCompletionHandler() const;
    void reloadActionSheet();

    // Null after a dismissal has ended; a caller that needs the view longer must hold its own
    // pointer.
    const std::shared_ptr<MUISAlertBackgroundView>& backgroundView() const { return m_backgroundView; }
    const std::shared_ptr<ui::View>& contentView() const { return m_contentView; }
    const std::shared_ptr<ZUICTableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<ZUICHyphenatedLabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<ZUICHyphenatedLabel>& messageLabel() const { return m_messageLabel; }
    // Keeps the path of the last tapped row even after that row is deselected, so it can differ
    // from the table's own selection.
    const std::optional<ui::IndexPath>& lastSelectedIndexPath() const { return m_lastSelectedIndexPath; }
    const std::shared_ptr<ui::AnimationSpring>& slideInAnimation() const { return m_slideInAnimation; }
    const std::shared_ptr<ui::AnimationSpring>& slideOutAnimation() const { return m_slideOutAnimation; }

    // View controller
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Table
    int64_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(ui::TableView&, int64_t section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // The height follows the body text's leading plus 4 points, so it grows with the text size and
    // isn't a fixed number.
    double tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    // Takes the height that the rows leave free, which pushes them to the bottom: a screen of 200
    // with two rows of 40 gives 120. If labels and rows together exceed the screen, it is the
    // labels' height with both margins, and the table scrolls.
    double tableViewHeightForHeaderInSection(ui::TableView&, int64_t section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int64_t section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& path) override;
    // The delegate's first call, the item's handler and the delegate's second call come in that
    // order. The row is then left selected only if its item is set to remain so.
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void tableViewDidDeselectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

    // Animations
    void animationDidStart(const std::shared_ptr<ui::Animation>& animation) override { (void)animation; }
    // The end of a slide arrives here, which is where the stored completions get their turn.
    void animationDidStop(const std::shared_ptr<ui::Animation>& animation, bool finished) override;

    void _layoutLabels();
    // A changed text size alters label and row heights, so the sheet has to be laid out anew.
    void _contentSizeCategoryDidChangeNotification(const core::Notification& notification);

private:
    std::shared_ptr<ui::AnimationSpring> slideAnimation(ui::Point from, ui::Point to);
    std::shared_ptr<MRLAlertSheetViewController> self();

    std::shared_ptr<ui::AnimationSpring> m_slideInAnimation;
    std::shared_ptr<ui::AnimationSpring> m_slideOutAnimation;
    std::optional<std::string> m_message;
    std::optional<ui::AttributedString> m_attributedMessage;
    Actions m_actions;
    // Weak, so a delegate that owns the sheet makes no ownership cycle; whoever sets it must keep
    // it alive.
    std::weak_ptr<MRLAlertSheetViewControllerDelegate> m_delegate;
    std::shared_ptr<MUISAlertBackgroundView> m_backgroundView;
    std::shared_ptr<ui::View> m_contentView;
    // Mutable so that const methods such as the two handler getters can lock it.
    mutable std::mutex m_handlerMutex;
    std::function<void()> m_presentationCompletionHandler;
    std::function<void()> m_dismissalCompletionHandler;
    std::shared_ptr<ZUICTableView> m_tableView;
    std::optional<ui::IndexPath> m_lastSelectedIndexPath;
    std::shared_ptr<ZUICHyphenatedLabel> m_titleLabel;
    std::shared_ptr<ZUICHyphenatedLabel> m_messageLabel;
    std::shared_ptr<core::NotificationCenter::Token> m_contentSizeObserver;
};
