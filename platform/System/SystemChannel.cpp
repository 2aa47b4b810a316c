/*
 * Holds the process-wide channel and the parts that local and remote channels share: a blocking
 * request built on the asynchronous one, and the table that leads a delivery to its handler. The
 * environment picks the kind of channel on first use.
 */
#include <System/SystemChannel.h>

#include <Core/Semaphore.h>
#include <System/LocalChannel.h>
#include <System/RemoteChannel.h>
#include <System/SharedSlot.h>
#include <cstdlib>

namespace sys {

namespace {
SharedSlot<SystemChannel>& slot()
{
    // Allocated once and never deleted, so it stays usable while other statics are destroyed at
    // exit.
    static SharedSlot<SystemChannel>& shared = *new SharedSlot<SystemChannel>([]() -> std::shared_ptr<SystemChannel> {
        const char* service = std::getenv(SystemChannel::kEnvironmentName);
        // A variable that is set but empty counts as not set.
        if (service && *service)
            return RemoteChannel::connect(service);
        return LocalChannel::create();
    });
    return shared;
}
}

std::shared_ptr<SystemChannel> SystemChannel::shared()
{
    return slot().get();
}

void SystemChannel::setShared(std::shared_ptr<SystemChannel> channel)
{
    slot().set(std::move(channel));
}

std::optional<core::Array> SystemChannel::requestAndWait(const std::string& operation, core::Array arguments)
{
    struct Waiter {
        std::mutex mutex;
        std::optional<core::Array> answer;
        core::Semaphore done;
    };
    // Shared with the response, because an answer may arrive after the wait has timed out and this
    // call has returned.
    auto waiter = std::make_shared<Waiter>();
    // Only signals: it may run where the answer was read, sparing a thread hop before this one wakes.
    request(operation, std::move(arguments), [waiter](std::optional<core::Array> answer) {
        {
            std::lock_guard lock(waiter->mutex);
            waiter->answer = std::move(answer);
        }
        waiter->done.signal();
    }, Answering::Quick);
    if (!waiter->done.wait(core::Deadline::after(kRequestTimeout)))
        return std::nullopt;
    std::lock_guard lock(waiter->mutex);
    return waiter->answer;
}

void SystemChannel::setPushHandler(const std::string& operation, PushHandler handler, bool quick)
{
    std::lock_guard lock(m_handlersMutex);
    // Cleared first, so replacing a quick handler with an ordinary one does not leave the
    // operation marked quick.
    m_quick.erase(operation);
    if (handler) {
        m_handlers[operation] = std::make_shared<const PushHandler>(std::move(handler));
        if (quick)
            m_quick.insert(operation);
    } else {
        m_handlers.erase(operation);
    }
}

bool SystemChannel::isQuick(const std::string& operation)
{
    std::lock_guard lock(m_handlersMutex);
    return m_quick.contains(operation);
}

void SystemChannel::receive(const std::string& operation, const core::Array& arguments, const Answer& answer)
{
    // The shared pointer keeps the handler alive while it runs outside the lock, even if it
    // replaces or removes itself.
    std::shared_ptr<const PushHandler> handler;
    {
        std::lock_guard lock(m_handlersMutex);
        auto it = m_handlers.find(operation);
        if (it != m_handlers.end())
            handler = it->second;
    }
    if (handler)
        (*handler)(arguments, answer);
    else if (answer)
        answer({});
}

}
