// platform/Zestor/ZUICActionSheetController.h
#pragma once
#include <UI/TableView.h>
#include <Zestor/ZUICActionSheetControllerDelegate.h>
#include <Zestor/ZUICActionSheetGroup.h>
#include <Zestor/ZUICActionSheetView.h>
#include <Zestor/ZUICViewController.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A full-screen sheet of actions in groups, under an optional title and message, with its own cancel button
// at the top. It is presented modally. Tapping an action (or `selectActionAtIndexPath`) runs the action's
// handler with the item, then the sheet dismisses itself (unless the item should not dismiss, or the handler
// already dismissed it) and tells its delegate. Cancelling runs the cancel handler, dismisses the sheet and
// tells the delegate with no index path. A disabled action does nothing.
class ZUICActionSheetController : public ZUICViewController {
public:
    using Items = ZUICActionSheetGroup::Items;
    using Groups = std::vector<std::shared_ptr<ZUICActionSheetGroup>>;

    static std::shared_ptr<ZUICActionSheetController> actionSheetControllerWithActions(
        Items actions, std::optional<std::string> title, std::optional<std::string> message);
    static std::shared_ptr<ZUICActionSheetController> actionSheetControllerWithGroups(
        Groups groups, std::optional<std::string> title, std::optional<std::string> message);

    const Groups& groups() const { return m_groups; }
    void setGroups(Groups groups);
    Items actions() const;   // of every group, in order
    std::shared_ptr<ZUICActionSheetItem> actionAtIndexPath(const ui::IndexPath& indexPath) const;
    const std::optional<std::string>& message() const { return m_message; }
    void setMessage(std::optional<std::string> message);
    void setTitle(std::string title) override;
    void reloadActions();   // rebuilds the rows after items or groups changed

    std::shared_ptr<ZUICActionSheetControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<ZUICActionSheetControllerDelegate> delegate) { m_delegate = std::move(delegate); }
    void setCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }
    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows);
    // A view shown above the title.
    const std::shared_ptr<ui::View>& headerContentView() const { return m_headerContentView; }
    void setHeaderContentView(std::shared_ptr<ui::View> view);

    // What a tap does; answers NO when there is no such action or it is disabled.
    bool selectActionAtIndexPath(const ui::IndexPath& indexPath);
    bool selectActionWithTitle(const std::string& title);   // the first action so titled
    void cancel();

    // The sheet's page (loads the view) and the button of each action, in order.
    std::shared_ptr<ZUICActionSheetView> sheetView();
    std::vector<std::shared_ptr<ZUICButton>> actionButtons() const;

    void loadView() override;

protected:
    // The font weight of the title: alert sheets set it apart more strongly.
    virtual void styleLabels(ZUICActionSheetView& view) { (void)view; }

private:
    std::optional<ui::IndexPath> indexPathOfAction(const std::string& title) const;
    void finish(std::optional<ui::IndexPath> indexPath, bool dismiss);

    Groups m_groups;
    std::optional<std::string> m_message;
    std::weak_ptr<ZUICActionSheetControllerDelegate> m_delegate;
    std::function<void()> m_cancelHandler;
    bool m_showsCancelButton = true;
    std::shared_ptr<ui::View> m_headerContentView;
    std::vector<std::pair<ui::IndexPath, std::shared_ptr<ZUICButton>>> m_buttons;
};
