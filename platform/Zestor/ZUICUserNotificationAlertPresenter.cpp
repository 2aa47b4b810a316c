/*
 * Keeps one alert window in step with the front alert of a notification center. The center's
 * callbacks may come from another thread, so they only queue a refresh on the main queue, and
 * refresh reads the front alert afresh instead of trusting what the callback passed. A tap answers
 * the alert through the center's own object; the screen changes when the center then reports its
 * new front. The window and page are built for the first alert and used again for later ones.
 */
#include <Zestor/ZUICUserNotificationAlertPresenter.h>

#include <Core/DispatchQueue.h>
#include <UI/Application.h>
#include <UI/Screen.h>

using services::UserNotificationResponse;

std::shared_ptr<ZUICUserNotificationAlertPresenter> ZUICUserNotificationAlertPresenter::install(
    std::shared_ptr<services::UserNotificationAlertCenter> center)
{
    if (!center)
        center = services::UserNotificationAlertCenter::shared();
    auto presenter = std::make_shared<ZUICUserNotificationAlertPresenter>(center);
    // The center keeps the callbacks, so they hold the presenter weakly; a strong pointer would
    // keep it alive and its destructor would not run.
    std::weak_ptr<ZUICUserNotificationAlertPresenter> weak = presenter;
    auto changed = [weak](const services::UserNotificationAlertCenter::AlertPtr&) {
        core::DispatchQueue::main()->async([weak] {
            if (auto self = weak.lock())
                self->refresh();
        });
    };
    // Both callbacks do the same, since refresh works out for itself whether an alert came, went
    // or was replaced.
    center->setPresenter({changed, changed});
    // Alerts already waiting show at once.
    core::DispatchQueue::main()->async([weak] {
        if (auto self = weak.lock())
            self->refresh();
    });
    return presenter;
}

ZUICUserNotificationAlertPresenter::ZUICUserNotificationAlertPresenter(
    std::shared_ptr<services::UserNotificationAlertCenter> center)
    : m_center(center)
{
}

ZUICUserNotificationAlertPresenter::~ZUICUserNotificationAlertPresenter()
{
    // Removes the callbacks from the center, if it still exists, before the window is hidden.
    if (auto center = m_center.lock())
        center->setPresenter({});
    if (m_window)
        m_window->setHidden(true);
}

void ZUICUserNotificationAlertPresenter::refresh()
{
    // A center that is gone counts as having no alert, which takes the window down.
    auto center = m_center.lock();
    auto front = center ? center->frontAlert() : nullptr;
    // Several queued refreshes may see the same front alert; the later ones stop here, so it
    // enters the history once and its buttons are not rebuilt.
    if (front == m_shown)
        return;
    m_shown = front;
    m_buttons.clear();
    if (front)
        m_history.push_back(front);
    if (!front) {
        if (m_window)
            m_window->setHidden(true);
        // The window that was key before the alert takes the wearer's touches again.
        if (auto previous = m_previousKeyWindow.lock(); previous && !previous->isHidden())
            previous->makeKeyWindow();
        m_previousKeyWindow.reset();
        return;
    }
    if (!m_window) {
        m_window = ui::Window::createOnMainScreen();
        m_window->setWindowLevel(ui::Window::kLevelAlert + 1);
        m_window->setBackgroundColor(ui::Color::blackColor());
        m_page = std::make_shared<ZUICActionSheetView>(m_window->bounds());
        // The page is a sheet with a cancel button of its own, but an alert is answered only by
        // its buttons.
        m_page->cancelButton()->setHidden(true);
        m_window->addSubview(m_page);
    }
    m_page->titleLabel()->setText(front->header());
    // The page is reused, so a missing message must clear the previous alert's text.
    m_page->messageLabel()->setText(front->message().value_or(""));

    // Missing buttons leave no gap: with a default and an other button but no alternate, index 1
    // answers Other. Each title therefore travels with its response.
    std::vector<std::pair<std::string, UserNotificationResponse>> choices = {
        {front->defaultButtonTitle(), UserNotificationResponse::Default}};
    if (front->alternateButtonTitle())
        choices.emplace_back(*front->alternateButtonTitle(), UserNotificationResponse::Alternate);
    if (front->otherButtonTitle())
        choices.emplace_back(*front->otherButtonTitle(), UserNotificationResponse::Other);
    std::vector<std::shared_ptr<ui::View>> rows;
    std::weak_ptr<services::UserNotificationAlert> weakAlert = front;
    for (auto& [title, response] : choices) {
        auto button = ZUICButton::buttonWithType(ZUICButton::kTypePlatter);
        button->setTitle(title, ui::ControlState::Normal);
        button->addAction(
            [weakAlert, response = response](ui::Control&) {
                if (auto alert = weakAlert.lock())
                    alert->answer(response);
            },
            ui::ControlEvent::TouchUpInside);
        m_buttons.push_back(button);
        rows.push_back(button);
    }
    m_page->setRows(std::move(rows));
    // A page scrolled down for the last alert would otherwise open the new one part way down.
    m_page->setContentOffset({0, 0});
    // The alert takes the wearer's touches: its window becomes key, and this process's window the front one.
    if (auto key = ui::Application::shared()->keyWindow(); key && key != m_window)
        m_previousKeyWindow = key;
    m_window->makeKeyAndVisible();
    m_window->layoutIfNeeded();
}
