/*
 * Keeps, behind one mutex, the foreground app of the main display and the flag for the system
 * app's control of focus. The two are stored independently: setting one leaves the other as it
 * was.
 */
#include <Services/RVSEventFocusManager.h>

#include <Core/ProcessShared.h>
namespace {
core::ProcessShared<RVSEventFocusManager> s_shared;
}

std::shared_ptr<RVSEventFocusManager> RVSEventFocusManager::sharedInstance()
{
    return s_shared.get();
}

void RVSEventFocusManager::resetSharedInstance()
{
    s_shared.reset();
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

// Gives a copy, so the identifier and the pid belong to the same moment; it is empty until an app
// has been named.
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
