/*
 * Keeps one process-wide object that tracks windows through weak pointers, so it never keeps a
 * window alive. Windows report being shown, hidden or made key, and windows() builds a sorted
 * snapshot from those reports on request. Demo mode and layout direction come from a stored value
 * if there is one, otherwise from the device identity or the current locale.
 */
#include <Hardware/DeviceIdentity.h>
#include <UI/Application.h>
#include <UI/NumberFormatter.h>
#include <Core/NotificationCenter.h>
#include <UI/Window.h>
#include <algorithm>

namespace ui {

namespace {
std::shared_ptr<Application>& storage()
{
    static std::shared_ptr<Application> app;
    return app;
}
}

std::shared_ptr<Application> Application::shared()
{
    auto& a = storage();
    if (!a)
        a = std::make_shared<Application>();
    return a;
}

void Application::resetShared() { storage().reset(); }

bool Application::isStoreDemoMode() const
{
    if (!m_storeDemo)
        m_storeDemo = hw::DeviceIdentity::shared()->isStoreDemo();
    return *m_storeDemo;
}

UserInterfaceLayoutDirection Application::userInterfaceLayoutDirection() const
{
    if (m_layoutDirection)
        return *m_layoutDirection;
    const std::string& locale = Locale::current().identifier;
    // A reverse search from position 0 can match only at the start: "ar_EG" gives right to left,
    // "en_AR" does not.
    return locale.rfind("ar", 0) == 0 ? UserInterfaceLayoutDirection::RightToLeft : UserInterfaceLayoutDirection::LeftToRight;
}

std::vector<std::shared_ptr<Window>> Application::windows() const
{
    std::vector<std::shared_ptr<Window>> out;
    for (auto& w : m_windows)
        if (auto s = w.lock())
            out.push_back(s);
    // Stability matters: windows of equal level stay in the order they were last shown.
    std::stable_sort(out.begin(), out.end(),
                     [](const auto& a, const auto& b) {
                         if (a->isSystemOverlay() != b->isSystemOverlay())
                             return b->isSystemOverlay();
                         return a->windowLevel() < b->windowLevel();
                     });
    return out;
}

void Application::windowBecameKey(const std::shared_ptr<Window>& window)
{
    auto old = m_keyWindow.lock();
    if (old == window)
        return;
    // Stored before the old window resigns, so code run by resignKeyWindow() already sees the new
    // key window.
    m_keyWindow = window;
    if (old)
        old->resignKeyWindow();
}

void Application::setPreferredContentSizeCategory(std::string category)
{
    if (category == m_contentSizeCategory)
        return;
    m_contentSizeCategory = std::move(category);
    core::NotificationCenter::defaultCenter()->post(ContentSizeCategoryDidChangeNotification, {},
                                                    core::Dictionary{{"category", core::Value(m_contentSizeCategory)}});
}

void Application::windowVisibilityChanged(const std::shared_ptr<Window>& window, bool visible)
{
    // Removing the window first prevents duplicates and moves one shown again to the end; dead
    // entries go too.
    std::erase_if(m_windows, [&](const auto& w) { return w.expired() || w.lock() == window; });
    if (visible)
        m_windows.push_back(window);
    else if (m_keyWindow.lock() == window)
        m_keyWindow.reset();
}

}
