/*
 * Puts a table of handlers, keyed by button and event, in front of the system's own button
 * handling. Each hardware event arrives through one registered listener, is looked up in the table
 * under the lock and is then answered by the handler without it.
 */
#include <Merrow/MRLSButtonListener.h>

#include <Hardware/HardwareButtons.h>

std::shared_ptr<MRLSButtonListener> MRLSButtonListener::create(std::shared_ptr<hw::HardwareButtons> buttons)
{
    if (!buttons)
        buttons = hw::HardwareButtons::shared();
    auto listener = std::make_shared<MRLSButtonListener>(std::move(buttons));
    // Registration needs weak_from_this, which is empty inside the constructor, so it follows
    // make_shared.
    listener->startListening();
    return listener;
}

MRLSButtonListener::MRLSButtonListener(std::shared_ptr<hw::HardwareButtons> buttons) : m_buttons(std::move(buttons)) {}

MRLSButtonListener::~MRLSButtonListener()
{
    if (m_buttons && m_token)
        m_buttons->removeListener(m_token);
}

void MRLSButtonListener::startListening()
{
    if (!m_buttons)
        return;
    std::weak_ptr<MRLSButtonListener> weak = weak_from_this();
    m_token = m_buttons->addListener(kListenerPriority, [weak](const hw::HardwareButtonEvent& event) {
        // The answers are opposite: handle says true for "pass it on", the buttons expect true for
        // "consumed". A listener that is already gone consumes nothing.
        auto self = weak.lock();
        // The buttons' listeners answer whether they consumed the event.
        return self && !self->handle(event.button, event.event);
    });
}

void MRLSButtonListener::setHandler(uint32_t buttonType, uint32_t eventType, Handler handler)
{
    std::lock_guard lock(m_mutex);
    // Setting an empty handler removes the entry, so handle never calls an empty function.
    if (handler)
        m_handlers[{buttonType, eventType}] = std::make_shared<const Handler>(std::move(handler));
    else
        m_handlers.erase({buttonType, eventType});
}

void MRLSButtonListener::removeHandler(uint32_t buttonType, uint32_t eventType)
{
    std::lock_guard lock(m_mutex);
    m_handlers.erase({buttonType, eventType});
}

bool MRLSButtonListener::hasHandler(uint32_t buttonType, uint32_t eventType) const
{
    std::lock_guard lock(m_mutex);
    return m_handlers.contains({buttonType, eventType});
}

size_t MRLSButtonListener::handlerCount() const
{
    std::lock_guard lock(m_mutex);
    return m_handlers.size();
}

bool MRLSButtonListener::handle(uint32_t buttonType, uint32_t eventType)
{
    std::shared_ptr<const Handler> handler;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_handlers.find({buttonType, eventType});
        if (it == m_handlers.end())
            return true;
        // This extra reference keeps the handler and its captures alive if it removes or replaces
        // itself during the call.
        handler = it->second;
    }
    // Called outside the lock: a handler may change the handlers.
    return (*handler)(buttonType, eventType);
}
