// platform/Zestor/ZUICUserNotificationAlertPresenter.h
#pragma once
#include <Services/UserNotificationAlertCenter.h>
#include <UI/Window.h>
#include <Zestor/ZUICActionSheetView.h>
#include <memory>

// Shows the process's user-notification alerts on screen: the center's front alert in a window above every
// other (alert level + 1), with its header, message and one platter button per button of the alert (default,
// alternate, other); tapping a button answers the alert. While an alert shows, its window is the key window (the
// wearer's touches come to it); when the last one goes, the window that was key before is key again. The screen
// follows the center on the main queue, whichever thread shows or answers an alert. Installed as the center's
// presenter while this object lives.
class ZUICUserNotificationAlertPresenter : public std::enable_shared_from_this<ZUICUserNotificationAlertPresenter> {
public:
    static std::shared_ptr<ZUICUserNotificationAlertPresenter> install(
        std::shared_ptr<services::UserNotificationAlertCenter> center = {});
    ~ZUICUserNotificationAlertPresenter();

    // The alert on screen now and its window (main thread), or empty.
    std::shared_ptr<services::UserNotificationAlert> shownAlert() const { return m_shown; }
    std::shared_ptr<ui::Window> window() const { return m_window; }
    std::vector<std::shared_ptr<ZUICButton>> buttons() const { return m_buttons; }
    // Every alert this presenter showed, in order (main thread).
    const std::vector<std::shared_ptr<services::UserNotificationAlert>>& shownAlerts() const { return m_history; }

    explicit ZUICUserNotificationAlertPresenter(std::shared_ptr<services::UserNotificationAlertCenter> center);

private:
    void refresh();   // main thread

    std::weak_ptr<services::UserNotificationAlertCenter> m_center;
    std::shared_ptr<services::UserNotificationAlert> m_shown;
    std::shared_ptr<ui::Window> m_window;
    std::weak_ptr<ui::Window> m_previousKeyWindow;
    std::shared_ptr<ZUICActionSheetView> m_page;
    std::vector<std::shared_ptr<ZUICButton>> m_buttons;
    std::vector<std::shared_ptr<services::UserNotificationAlert>> m_history;
};
