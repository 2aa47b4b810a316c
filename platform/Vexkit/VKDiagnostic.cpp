/*
 * Ends a test once: the atomic exchange lets a single caller through, and the handler, copied
 * under the lock, runs outside it, so it may call back in.
 */
#include <Vexkit/VKDiagnostic.h>

void VKDiagnostic::setFinished(bool finished)
{
    if (!finished || m_finished.exchange(true))
        return;
    std::function<void(const std::shared_ptr<VKResult>&)> handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_finishHandler;
    }
    if (handler)
        handler(m_result);
}

void VKDiagnostic::vk_setFinishHandler(std::function<void(const std::shared_ptr<VKResult>&)> handler)
{
    std::lock_guard lock(m_mutex);
    m_finishHandler = std::move(handler);
}
