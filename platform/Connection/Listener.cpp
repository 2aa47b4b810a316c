/*
 * Owns a service's listening Unix socket and turns accepted clients into connections. create binds
 * and listens first, so clients can already queue up before resume starts the accept loop on a
 * global queue. That loop keeps the listener alive, so dropping the other references does not end
 * it: invalidate does, by setting a flag and shutting the socket down. The descriptor stays open
 * until the destructor.
 */
#include <Connection/Listener.h>

#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace ipc {

namespace {
const core::Log& listenerLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.connection");
    return log;
}
}

std::shared_ptr<Listener> Listener::create(const std::string& serviceName, PeerRequirement clientRequirement,
                                           core::ErrorPtr* error)
{
    auto path = Connection::socketPathForService(serviceName, error);
    if (!path)
        return nullptr;
    auto refuse = [&](const std::string& what) -> std::shared_ptr<Listener> {
        if (error)
            *error = core::Error::create(Connection::kErrorDomain, Connection::NotConnected,
                                         what + ": " + std::strerror(errno));
        return nullptr;
    };
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return refuse("socket");
    // A socket file left by an earlier run is replaced; anything else at that path is not touched.
    struct stat st {};
    // bind creates the socket file itself and fails if the path is already taken, so a file of
    // another kind makes create answer none.
    if (::lstat(path->c_str(), &st) == 0 && S_ISSOCK(st.st_mode))
        ::unlink(path->c_str());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    // The mask leaves the new socket file without group and other permissions. It belongs to the
    // whole process, so it is put back right after bind.
    mode_t old = ::umask(0077);
    int bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::umask(old);
    if (bound != 0 || ::listen(fd, SOMAXCONN) != 0) {
        // The message is built before close, which could overwrite the errno it reports.
        auto result = refuse("cannot listen on " + *path);
        ::close(fd);
        return result;
    }
    return std::make_shared<Listener>(serviceName, *path, fd, std::move(clientRequirement));
}

Listener::Listener(std::string serviceName, std::string path, int fd, PeerRequirement requirement)
    : m_serviceName(std::move(serviceName)), m_path(std::move(path)), m_fd(fd), m_requirement(std::move(requirement))
{
}

Listener::~Listener()
{
    invalidate();
    ::close(m_fd);
}

void Listener::setNewConnectionHandler(NewConnectionHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_handler = std::move(handler);
}

void Listener::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_resumed || m_invalid)
            return;
        m_resumed = true;
    }
    auto self = shared_from_this();
    core::DispatchQueue::global()->async([self] { self->acceptLoop(); });
}

void Listener::invalidate()
{
    // Only the first call goes on. The destructor calls this again, and a second unlink could
    // remove the socket file of a newer listener on the same path.
    if (m_invalid.exchange(true))
        return;
    ::shutdown(m_fd, SHUT_RDWR);   // wakes a blocked accept
    ::unlink(m_path.c_str());
}

void Listener::acceptLoop()
{
    while (!m_invalid) {
        int client = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            // A signal or a client that gave up early concerns one attempt only, so the loop goes
            // on. After shutdown accept fails with another error, which ends it.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        auto peer = PeerCredentials::ofSocket(client);
        std::string why;
        if (!peer || !m_requirement.accepts(*peer, &why)) {
            listenerLog().error("Refusing a client of %@: %@", m_serviceName, peer ? why : std::string("no credentials"));
            ::close(client);
            continue;
        }
        // The handler is copied under the lock and called outside it, so it may itself replace the
        // handler without a deadlock. The next client is not accepted until it returns.
        NewConnectionHandler handler;
        {
            std::lock_guard lock(m_mutex);
            handler = m_handler;
        }
        auto connection = Connection::adopt(client, *peer);
        if (!handler || !handler(connection))
            connection->invalidate();
    }
}

}
