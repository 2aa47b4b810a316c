#include <migration/QBALogoManager.h>

#include <UI/Transaction.h>
#include <mutex>

namespace {
std::mutex s_mutex;
std::shared_ptr<QBALogoManager>& storage()
{
    static std::shared_ptr<QBALogoManager> manager;
    return manager;
}
}

std::shared_ptr<QBALogoManager> QBALogoManager::sharedInstance()
{
    std::lock_guard lock(s_mutex);
    auto& m = storage();
    if (!m)
        m = std::make_shared<QBALogoManager>();
    return m;
}

void QBALogoManager::resetSharedInstance()
{
    std::lock_guard lock(s_mutex);
    storage().reset();
}

void QBALogoManager::showLogo()
{
    if (m_logo)
        return;
    m_logo = VSProgressWindow::create(false, ui::Window::kLevelAlert + 1000.0);
    m_logo->setVisible(true);
    // On screen before the erase begins.
    ui::Transaction::flush();
    m_logo->layoutIfNeeded();
}

void QBALogoManager::hideLogo()
{
    if (!m_logo)
        return;
    m_logo->setVisible(false);
    m_logo.reset();
}
