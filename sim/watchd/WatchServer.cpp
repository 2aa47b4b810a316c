#include <sim/watchd/WatchServer.h>

#include <Connection/Connection.h>
#include <Connection/Listener.h>
#include <Core/DeviceProfile.h>
#include <Core/Log.h>
#include <Hardware/HardwareButtons.h>
#include <unistd.h>

namespace watchd {

namespace {

const core::Log& serverLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.watchd");
    return log;
}

// The hub's way back to one connected process.
class ConnectionClient : public sys::HubClient {
public:
    explicit ConnectionClient(std::weak_ptr<ipc::Connection> connection) : m_connection(std::move(connection)) {}

    void push(const std::string& operation, core::Array arguments) override
    {
        if (auto c = m_connection.lock())
            c->call(operation, std::move(arguments));
    }
    void ask(const std::string& operation, core::Array arguments,
             std::function<void(std::optional<core::Array>)> answer) override
    {
        auto c = m_connection.lock();
        if (!c)
            return answer(std::nullopt);
        // A client that is gone (or goes while it is asked) answers absent: the button goes on down the chain.
        c->call(operation, std::move(arguments),
                [answer](std::optional<core::Array> reply, core::ErrorPtr) { answer(std::move(reply)); });
    }

private:
    std::weak_ptr<ipc::Connection> m_connection;
};

}

std::shared_ptr<WatchServer> WatchServer::create(Options options, core::ErrorPtr* error)
{
    auto server = std::make_shared<WatchServer>(std::move(options));
    // The listener only makes sure the peer's credentials can be read; the user check is ours (see accept).
    server->m_listener = ipc::Listener::create(server->m_options.serviceName, ipc::PeerRequirement(), error);
    if (!server->m_listener)
        return nullptr;
    std::weak_ptr<WatchServer> weak = server;
    server->m_listener->setNewConnectionHandler([weak](std::shared_ptr<ipc::Connection> connection) {
        auto self = weak.lock();
        return self && self->accept(connection);
    });
    return server;
}

WatchServer::WatchServer(Options options) : m_options(std::move(options)), m_hub(sys::SystemHub::create())
{
    m_hub->setButtonsThroughChain(true);
    // The ringer state starts where the watch's switch is.
    core::ErrorPtr error;
    if (auto buttons = hw::HardwareButtons::fromProfile(*core::DeviceProfile::shared(), &error))
        if (auto on = buttons->switchIsOn())
            m_hub->seedSwitch(*on);
}

WatchServer::~WatchServer()
{
    stop();
}

const std::string& WatchServer::socketPath() const
{
    return m_listener->socketPath();
}

void WatchServer::resume()
{
    m_listener->resume();
}

void WatchServer::stop()
{
    if (m_listener)
        m_listener->invalidate();
}

bool WatchServer::accept(const std::shared_ptr<ipc::Connection>& connection)
{
    auto peer = connection->peer();
    if (!peer)
        return false;
    uid_t uid = peer->uid;
    if (m_options.foreignProgram && peer->executableName == *m_options.foreignProgram)
        uid = ::geteuid() + 1;
    if (uid != ::geteuid()) {
        serverLog().error("Refusing client %@: run by user %@, not %@", peer->description(),
                          static_cast<int64_t>(uid), static_cast<int64_t>(::geteuid()));
        return false;
    }
    auto id = m_hub->addClient(std::make_shared<ConnectionClient>(connection),
                               {peer->pid, peer->uid, peer->executableName});
    std::weak_ptr<sys::SystemHub> hub = m_hub;
    connection->setExportedHandler([hub, id](const std::string& operation, const core::Array& arguments,
                                             ipc::Connection::Reply reply) {
        if (auto h = hub.lock())
            h->handle(id, operation, arguments, reply ? sys::SystemHub::Reply(reply) : sys::SystemHub::Reply());
    });
    // The hub never waits: it answers at once or, for a button, when the listeners asked have answered; what it
    // pushes is written without blocking, and its one client inside watchd (the wearer player) takes deliveries
    // on queues of its own. So every operation is handled on the thread that read it, a hop less per step.
    connection->setQuickOperations([](const std::string&) { return true; });
    std::string who = peer->description();
    connection->setInvalidationHandler([hub, id, who](core::ErrorPtr error) {
        if (auto h = hub.lock())
            h->removeClient(id);
        serverLog().info("Client %@ left: %@", who, error ? error->localizedDescription() : std::string("closed"));
    });
    connection->resume();
    serverLog().info("Client %@ connected", who);
    return true;
}

}
