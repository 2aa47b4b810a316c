/*
 * Runs a modal sheet of grouped actions, from its model to the result reported to the delegate.
 * Groups, message and header view live in the controller, so they can be set before a page exists;
 * the setters touch the page only when it is already loaded, and loadView() copies the stored
 * values into a new one. reloadActions() turns the groups into rows whose buttons carry an index
 * path back to selectActionAtIndexPath(). Both that method and cancel() end in finish(), which
 * dismisses the sheet and tells the delegate.
 */
#include <Zestor/ZUICActionSheetController.h>

#include <UI/Screen.h>

std::shared_ptr<ZUICActionSheetController> ZUICActionSheetController::actionSheetControllerWithActions(
    Items actions, std::optional<std::string> title, std::optional<std::string> message)
{
    return actionSheetControllerWithGroups({ZUICActionSheetGroup::groupWithActions(std::move(actions))},
                                           std::move(title), std::move(message));
}

std::shared_ptr<ZUICActionSheetController> ZUICActionSheetController::actionSheetControllerWithGroups(
    Groups groups, std::optional<std::string> title, std::optional<std::string> message)
{
    auto sheet = std::make_shared<ZUICActionSheetController>();
    sheet->m_groups = std::move(groups);
    sheet->setTitle(title.value_or(""));
    sheet->m_message = std::move(message);
    return sheet;
}

void ZUICActionSheetController::setGroups(Groups groups)
{
    m_groups = std::move(groups);
    reloadActions();
}

// Flattens the groups, so positions here are not rows: with groups of 2 and 3 actions, element 3
// is section 1, row 1.
ZUICActionSheetController::Items ZUICActionSheetController::actions() const
{
    Items all;
    for (auto& group : m_groups)
        all.insert(all.end(), group->actions().begin(), group->actions().end());
    return all;
}

std::shared_ptr<ZUICActionSheetItem> ZUICActionSheetController::actionAtIndexPath(const ui::IndexPath& indexPath) const
{
    // A path outside the groups gives null instead of an out-of-range read: in a sheet whose only
    // group has 2 actions, {0, 2} and {1, 0} both do.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int64_t>(m_groups.size()))
        return nullptr;
    const auto& items = m_groups[indexPath.section]->actions();
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(items.size()))
        return nullptr;
    return items[indexPath.row];
}

void ZUICActionSheetController::setMessage(std::optional<std::string> message)
{
    m_message = std::move(message);
    if (auto view = std::dynamic_pointer_cast<ZUICActionSheetView>(viewIfLoaded())) {
        view->messageLabel()->setText(m_message.value_or(""));
        view->setNeedsLayout();
    }
}

void ZUICActionSheetController::setTitle(std::string title)
{
    ZUICViewController::setTitle(std::move(title));
    if (auto view = std::dynamic_pointer_cast<ZUICActionSheetView>(viewIfLoaded())) {
        // The argument has been moved from by now, so the text is read back through the getter.
        view->titleLabel()->setText(this->title());
        view->setNeedsLayout();
    }
}

void ZUICActionSheetController::setShowsCancelButton(bool shows)
{
    m_showsCancelButton = shows;
    // No new layout is needed, since the page reserves the top row whether or not the button
    // shows.
    if (auto view = std::dynamic_pointer_cast<ZUICActionSheetView>(viewIfLoaded()))
        view->cancelButton()->setHidden(!shows);
}

void ZUICActionSheetController::setHeaderContentView(std::shared_ptr<ui::View> view)
{
    m_headerContentView = std::move(view);
    if (auto page = std::dynamic_pointer_cast<ZUICActionSheetView>(viewIfLoaded()))
        page->setHeaderView(m_headerContentView);
}

std::shared_ptr<ZUICActionSheetView> ZUICActionSheetController::sheetView()
{
    return std::dynamic_pointer_cast<ZUICActionSheetView>(view());
}

// Content views that take the place of a button are absent, so an index here may differ from one
// in actions(); before the page loads the result is empty.
std::vector<std::shared_ptr<ZUICButton>> ZUICActionSheetController::actionButtons() const
{
    std::vector<std::shared_ptr<ZUICButton>> out;
    for (auto& [path, button] : m_buttons)
        out.push_back(button);
    return out;
}

void ZUICActionSheetController::loadView()
{
    auto page = std::make_shared<ZUICActionSheetView>(ui::Screen::mainScreen()->bounds());
    page->titleLabel()->setText(title());
    page->messageLabel()->setText(m_message.value_or(""));
    page->cancelButton()->setHidden(!m_showsCancelButton);
    page->setHeaderView(m_headerContentView);
    // A weak reference, because the controller owns the page, the page its button and the button
    // this closure; a strong one would form a cycle that keeps them all alive. shared_from_this()
    // also requires that a shared_ptr already owns the controller.
    std::weak_ptr<ZUICActionSheetController> weak =
        std::static_pointer_cast<ZUICActionSheetController>(shared_from_this());
    page->cancelButton()->addAction(
        [weak](ui::Control&) {
            if (auto self = weak.lock())
                self->cancel();
        },
        ui::ControlEvent::TouchUpInside);
    styleLabels(*page);
    // The page must be installed before reloadActions(), which finds it through viewIfLoaded() and
    // returns early without it.
    setView(page);
    reloadActions();
}

void ZUICActionSheetController::reloadActions()
{
    auto page = std::dynamic_pointer_cast<ZUICActionSheetView>(viewIfLoaded());
    if (!page)
        return;
    std::weak_ptr<ZUICActionSheetController> weak =
        std::static_pointer_cast<ZUICActionSheetController>(shared_from_this());
    std::vector<std::shared_ptr<ui::View>> rows;
    m_buttons.clear();
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const auto& group = m_groups[g];
        // A header view takes precedence over a title; a group with neither adds just its actions.
        if (group->headerView()) {
            rows.push_back(group->headerView());
        } else if (group->title()) {
            auto label = ui::Label::create();
            label->setText(*group->title());
            label->setTextColor(ui::Color::lightGrayColor());
            label->setNumberOfLines(0);
            label->setBackgroundColor(ui::Color::clearColor());
            rows.push_back(label);
        }
        for (size_t r = 0; r < group->actions().size(); ++r) {
            const auto& item = group->actions()[r];
            ui::IndexPath path{static_cast<int64_t>(g), static_cast<int64_t>(r)};
            // Both conditions are needed: a blending item without a content view still gets a
            // button, as does an item of another style that has one.
            if (item->contentView() && item->style() == ZUICActionSheetItem::kStyleBlend) {
                rows.push_back(item->contentView());
                continue;
            }
            auto button = ZUICButton::buttonWithType(ZUICButton::kTypePlatter);
            button->setTitle(item->title(), ui::ControlState::Normal);
            button->setDestructive(item->style() == ZUICActionSheetItem::kStyleDestructive);
            button->setEnabled(item->isEnabled());
            button->setSelected(item->isSelected());
            button->setAlpha(item->isLoading() ? 0.6 : 1.0);
            // The closure holds the position, not the item, so after groups or their actions
            // change the rows must be rebuilt, or a tap may reach a different action.
            button->addAction(
                [weak, path](ui::Control&) {
                    if (auto self = weak.lock())
                        self->selectActionAtIndexPath(path);
                },
                ui::ControlEvent::TouchUpInside);
            m_buttons.emplace_back(path, button);
            rows.push_back(button);
        }
    }
    page->setRows(std::move(rows));
}

std::optional<ui::IndexPath> ZUICActionSheetController::indexPathOfAction(const std::string& title) const
{
    for (size_t g = 0; g < m_groups.size(); ++g)
        for (size_t r = 0; r < m_groups[g]->actions().size(); ++r)
            if (m_groups[g]->actions()[r]->title() == title)
                return ui::IndexPath{static_cast<int64_t>(g), static_cast<int64_t>(r)};
    return std::nullopt;
}

bool ZUICActionSheetController::selectActionWithTitle(const std::string& title)
{
    auto path = indexPathOfAction(title);
    return path && selectActionAtIndexPath(*path);
}

bool ZUICActionSheetController::selectActionAtIndexPath(const ui::IndexPath& indexPath)
{
    // A shared copy, so the item outlives a handler that replaces the groups.
    auto item = actionAtIndexPath(indexPath);
    if (!item || !item->isEnabled())
        return false;
    // Keep the sheet alive through its own handler, which may drop the last outside reference.
    auto keep = shared_from_this();
    if (auto d = delegate())
        d->actionSheetControllerWillTapActionAtIndexPath(*this, indexPath);
    if (item->actionHandler())
        item->actionHandler()(item);
    item->setSelected(item->shouldRemainSelected());
    // shouldDismiss() is read after the handler has run, so the handler can still change it on the
    // item it receives.
    finish(indexPath, item->shouldDismiss());
    return true;
}

void ZUICActionSheetController::cancel()
{
    auto keep = shared_from_this();
    if (m_cancelHandler)
        m_cancelHandler();
    finish(std::nullopt, true);
}

void ZUICActionSheetController::finish(std::optional<ui::IndexPath> indexPath, bool dismiss)
{
    if (!dismiss)
        return;
    if (auto d = delegate())
        d->actionSheetControllerWillDismissWithActionAtIndexPath(*this, indexPath);
    // The handler may have dismissed the sheet already; then only the delegate is told.
    if (presentingViewController())
        dismissViewController(true);
    // Locked afresh, since the delegate is held weakly and may have gone away during the
    // dismissal.
    if (auto d = delegate())
        d->actionSheetControllerDidDismissWithActionAtIndexPath(*this, indexPath);
}
