#include <System/RemoteChannel.h>

#include <Connection/Connection.h>
#include <Core/Clock.h>
#include <Core/Log.h>
#include <Core/RunLoop.h>
#include <cstdlib>
#include <vector>
#include <unistd.h>

namespace sys {

namespace {
const core::Log& channelLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.system");
    return log;
}
}

namespace {

// At exit the connections to the server are closed first, so that their readers end at once instead of
// holding the process's exit while the worker pool waits for them.
std::mutex& openMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}
std::vector<std::weak_ptr<ipc::Connection>>& openConnections()
{
    static auto* connections = new std::vector<std::weak_ptr<ipc::Connection>>;
    return *connections;
}
void closeAtExit(const std::shared_ptr<ipc::Connection>& connection)
{
    static std::once_flag registered;
    std::lock_guard lock(openMutex());
    std::erase_if(openConnections(), [](const auto& weak) { return weak.expired(); });
    openConnections().push_back(connection);
    std::call_once(registered, [] {
        std::atexit([] {
            std::vector<std::weak_ptr<ipc::Connection>> connections;
            {
                std::lock_guard lock(openMutex());
                connections.swap(openConnections());
            }
            for (auto& weak : connections)
                if (auto c = weak.lock())
                    c->invalidate();
        });
    });
}

}

std::shared_ptr<RemoteChannel> RemoteChannel::connect(const std::string& serviceName)
{
    auto channel = std::make_shared<RemoteChannel>(serviceName);
    channel->open();
    closeAtExit(channel->m_connection);
    return channel;
}

RemoteChannel::RemoteChannel(std::string serviceName)
    : m_serviceName(std::move(serviceName)), m_deliveries(core::DispatchQueue::create("com.tamber.system.deliveries"))
{
}

void RemoteChannel::open()
{
    ipc::PeerRequirement server;
    server.uids = std::set<uid_t>{::geteuid()};
    server.executableName = kServerProgram;
    m_connection = ipc::Connection::create(m_serviceName, server);
    std::weak_ptr<RemoteChannel> weak = weak_from_this();
    m_connection->setExportedHandler([weak](const std::string& operation, const core::Array& arguments,
                                            ipc::Connection::Reply reply) {
        auto self = weak.lock();
        if (!self)
            return;
        Answer answer;
        if (reply)
            answer = [reply](core::Array values) { reply(std::move(values)); };
        // Off the thread that read it, so that a handler may wait for an answer of the server; quick ones,
        // which never wait, take the delivery where it arrived (in order with the others of their kind).
        if (self->isQuick(operation))
            self->receive(operation, arguments, answer);
        else
            self->m_deliveries->async([self, operation, arguments, answer] { self->receive(operation, arguments, answer); });
    });
    // Every delivery is handled where it is read: this handler only runs a quick one or queues it.
    m_connection->setQuickOperations([](const std::string&) { return true; });
    // What the server sends mostly ends on the main queue (touches, notifications for the screen): read by the
    // main thread itself when it waits with nothing to do.
    m_connection->serveOnIdleMainThread();
    m_connection->setInvalidationHandler([weak](core::ErrorPtr error) {
        if (auto self = weak.lock())
            self->lost(std::move(error));
    });
    m_connection->resume();
    if (!m_connection->isValid())
        lost(core::Error::create("sys.channel", 1, "cannot reach the system server " + m_serviceName));
}

void RemoteChannel::lost(core::ErrorPtr error)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_error)
            return;
        m_error = error;
    }
    channelLog().error("The system server %@ is gone: %@", m_serviceName,
                       error ? error->localizedDescription() : std::string("closed"));
}

void RemoteChannel::close()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_error)
            m_error = core::Error::create("sys.channel", 2, "the connection to " + m_serviceName + " was closed");
    }
    if (m_connection)
        m_connection->invalidate();
}

bool RemoteChannel::isDeliveryThread() const
{
    // Quick deliveries run on the socket loop's thread, which must go on to read the answer.
    return m_deliveries->isCurrent() || ipc::SocketLoop::shared()->isCurrent();
}

bool RemoteChannel::isConnected() const
{
    return m_connection && m_connection->isValid();
}

core::ErrorPtr RemoteChannel::lastError() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool RemoteChannel::send(const std::string& operation, core::Array arguments)
{
    if (!isConnected())
        return false;
    m_connection->call(operation, std::move(arguments));
    return true;
}

void RemoteChannel::request(const std::string& operation, core::Array arguments, Response response, Answering answering)
{
    if (!isConnected()) {
        if (response)
            response(std::nullopt);
        return;
    }
    m_connection->call(operation, std::move(arguments), [response](std::optional<core::Array> reply, core::ErrorPtr) {
        if (response)
            response(std::move(reply));
    }, answering == Answering::Quick ? ipc::Connection::Handling::Quick : ipc::Connection::Handling::Queued);
}

std::optional<core::Array> RemoteChannel::requestAndWait(const std::string& operation, core::Array arguments)
{
    auto loop = ipc::SocketLoop::shared();
    // A delivery being served here cannot serve again (and must not wait at all); other threads, and waits
    // under a virtual clock, wait as any channel's do.
    if (!core::isMainThread() || loop->isCurrent() || core::Clock::current()->isVirtual())
        return SystemChannel::requestAndWait(operation, std::move(arguments));
    struct Waiter {
        std::mutex mutex;
        std::optional<core::Array> answer;
        bool answered = false;
    };
    auto waiter = std::make_shared<Waiter>();
    request(operation, std::move(arguments), [waiter, loop](std::optional<core::Array> answer) {
        {
            std::lock_guard lock(waiter->mutex);
            waiter->answer = std::move(answer);
            waiter->answered = true;
        }
        // Read by the waiting thread itself, it sees the answer when its wait returns; read elsewhere, it wakes it.
        if (!core::isMainThread())
            loop->wake();
    }, Answering::Quick);
    const double deadline = core::Clock::current()->monotonic() + kRequestTimeout;
    for (;;) {
        {
            std::lock_guard lock(waiter->mutex);
            if (waiter->answered)
                return std::move(waiter->answer);
        }
        if (core::Clock::current()->monotonic() >= deadline)
            return std::nullopt;
        loop->waitForAnswer(deadline);
    }
}

}
