#include <Services/RVSEventFocusManager.h>

namespace {
std::mutex s_sharedMutex;
std::shared_ptr<RVSEventFocusManager>& storage()
{
    static std::shared_ptr<RVSEventFocusManager> manager;
    return manager;
}
}

std::shared_ptr<RVSEventFocusManager> RVSEventFocusManager::sharedInstance()
{
    std::lock_guard lock(s_sharedMutex);
    auto& m = storage();
    if (!m)
        m = std::make_shared<RVSEventFocusManager>();
    return m;
}

void RVSEventFocusManager::resetSharedInstance()
{
    std::lock_guard lock(s_sharedMutex);
    storage().reset();
}

bool RVSEventFocusManager::systemAppControlsFocusOnMainDisplay() const
{
    std::lock_guard lock(m_mutex);
    return m_systemAppControlsFocus;
}

void RVSEventFocusManager::setSystemAppControlsFocusOnMainDisplay(bool controls)
{
    std::lock_guard lock(m_mutex);
    m_systemAppControlsFocus = controls;
}

std::optional<RVSEventFocusManager::Foreground> RVSEventFocusManager::foregroundApplicationOnMainDisplay() const
{
    std::lock_guard lock(m_mutex);
    return m_foreground;
}

void RVSEventFocusManager::setForegroundApplicationOnMainDisplay(std::string bundleIdentifier, pid_t pid)
{
    std::lock_guard lock(m_mutex);
    m_foreground = Foreground{std::move(bundleIdentifier), pid};
}

bool RVSEventFocusManager::isForeground(pid_t pid) const
{
    std::lock_guard lock(m_mutex);
    return m_foreground && m_foreground->pid == pid;
}
