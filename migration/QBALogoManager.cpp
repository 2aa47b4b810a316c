/*
 * Keeps one progress window for the process; the window pointer itself records whether the logo is
 * up.
 */
#include <migration/QBALogoManager.h>

#include <Core/ProcessShared.h>
#include <UI/Transaction.h>
#include <mutex>

namespace {
core::ProcessShared<QBALogoManager> s_shared;
}

std::shared_ptr<QBALogoManager> QBALogoManager::sharedInstance()
{
    return s_shared.get();
}

void QBALogoManager::resetSharedInstance()
{
    s_shared.reset();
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
    // Clearing the pointer is what lets a later showLogo build a new window, since that call
    // returns early while one is set.
    m_logo.reset();
}
