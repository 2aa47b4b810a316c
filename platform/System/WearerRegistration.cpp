/*
 * Runs the install function once per shared dispatch, recording the dispatch first so a nested
 * ensure returns early.
 */
#include <System/WearerRegistration.h>

#include <System/WearerDispatch.h>

namespace sys {

void WearerRegistration::ensure()
{
    auto dispatch = WearerDispatch::shared();
    std::lock_guard lock(m_mutex);
    if (m_installedIn.lock() == dispatch)
        return;
    m_installedIn = dispatch;
    m_install(*dispatch);
}

}
