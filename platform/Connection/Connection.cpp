#include <Connection/Connection.h>

#include <Core/DispatchQueue.h>
#include <Core/Log.h>
#include <Core/WatchFileSystem.h>
#include <Core/WatchPath.h>
#include <Core/Wire.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace ipc {

namespace {

const core::Log& connectionLog()
{
    static const core::Log log(core::Log::kDefaultCategory, "com.tamber.connection");
    return log;
}

// Writes what the socket takes now, without blocking: the bytes written, or -1 when the socket failed.
ssize_t writeWhatFits(int fd, const uint8_t* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(fd, bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (n <= 0)
            return -1;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

core::ErrorPtr makeError(int64_t code, const std::string& why)
{
    return core::Error::create(Connection::kErrorDomain, code, why);
}

}

std::optional<std::string> Connection::socketPathForService(const std::string& serviceName, core::ErrorPtr* error)
{
    if (serviceName.empty() || serviceName.find('/') != std::string::npos || serviceName[0] == '.') {
        if (error)
            *error = makeError(NotConnected, "bad service name \"" + serviceName + "\"");
        return std::nullopt;
    }
    if (!core::WatchFileSystem::makeDirectories("/var/run", 0700, error))
        return std::nullopt;
    auto path = core::WatchPath::hostPath("/var/run/" + serviceName + ".socket", error);
    if (!path)
        return std::nullopt;
    if (path->size() >= sizeof(sockaddr_un::sun_path)) {
        if (error)
            *error = makeError(NotConnected, "socket path too long: " + *path);
        return std::nullopt;
    }
    return path;
}

std::shared_ptr<Connection> Connection::create(std::string serviceName, PeerRequirement serverRequirement)
{
    return std::make_shared<Connection>(std::move(serviceName), std::move(serverRequirement), -1, std::nullopt);
}

std::shared_ptr<Connection> Connection::adopt(int fd, PeerCredentials peer)
{
    return std::make_shared<Connection>(std::string(), PeerRequirement(), fd, std::move(peer));
}

Connection::Connection(std::string serviceName, PeerRequirement requirement, int fd, std::optional<PeerCredentials> peer)
    : m_serviceName(std::move(serviceName)), m_requirement(std::move(requirement)),
      m_queue(core::DispatchQueue::create("ipc.connection." + m_serviceName)), m_fd(fd), m_peer(std::move(peer))
{
}

Connection::~Connection()
{
    if (m_loop && m_token)
        m_loop->remove(m_token);
    if (m_fd >= 0)
        ::close(m_fd);
}

void Connection::setExportedHandler(ExportedHandler handler)
{
    std::lock_guard lock(m_mutex);
    m_exported = std::move(handler);
}

void Connection::setQuickOperations(QuickOperations quick)
{
    std::lock_guard lock(m_mutex);
    m_quickOperations = quick ? std::make_shared<const QuickOperations>(std::move(quick)) : nullptr;
}

void Connection::setInvalidationHandler(std::function<void(core::ErrorPtr)> handler)
{
    std::lock_guard lock(m_mutex);
    m_invalidation = std::move(handler);
}

void Connection::serveOnIdleMainThread()
{
    std::lock_guard lock(m_mutex);
    m_onIdleMain = true;
}

std::optional<PeerCredentials> Connection::peer() const
{
    std::lock_guard lock(m_mutex);
    return m_peer;
}

void Connection::resume()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_resumed || m_invalid)
            return;
        m_resumed = true;
    }
    // Connecting and the checks happen here, on the caller's thread, so that a call made right after
    // `resume` finds the socket ready (or the connection already invalid).
    if (m_fd < 0)
        open();
    if (m_invalid)
        return;
    startServing();
}

void Connection::startServing()
{
    int fd;
    bool onIdleMain;
    {
        std::lock_guard lock(m_mutex);
        fd = m_fd;
        onIdleMain = m_onIdleMain;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::weak_ptr<Connection> weak = shared_from_this();
    auto loop = SocketLoop::shared();
    uint64_t token = loop->add(fd, 0, [weak](uint32_t ready) {
        if (auto self = weak.lock())
            self->socketReady(ready);
    }, onIdleMain);
    {
        std::lock_guard lock(m_interestMutex);
        m_loop = loop;
        m_token = token;
    }
    {
        std::lock_guard lock(m_mutex);
        if (!m_invalid)
            m_keptOpen = shared_from_this();
    }
    updateInterest();
}

void Connection::updateInterest()
{
    // The state is read and applied under one lock: two threads updating at once (the loop pausing reading
    // while a handler resumes it, a flush while a call queues bytes) would otherwise let the older view win
    // and leave the socket unwatched for good.
    std::lock_guard lock(m_interestMutex);
    if (!m_loop || m_invalid)
        return;
    bool reading, writing;
    {
        std::lock_guard readLock(m_readMutex);
        reading = !m_readingPaused;
    }
    {
        std::lock_guard writeLock(m_writeMutex);
        writing = m_outgoing.size() > m_outgoingStart;
    }
    m_loop->watch(m_token, (reading ? SocketLoop::Readable : 0u) | (writing ? SocketLoop::Writable : 0u));
}

void Connection::socketReady(uint32_t ready)
{
    if (ready & SocketLoop::Writable)
        flush();
    if (ready & SocketLoop::Readable)
        readAvailable();
}

void Connection::open()
{
    core::ErrorPtr error;
    auto path = socketPathForService(m_serviceName, &error);
    if (!path)
        return fail(NotConnected, error ? error->localizedDescription() : "no socket path");
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return fail(NotConnected, std::string("socket: ") + std::strerror(errno));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path->c_str(), path->size() + 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        int e = errno;
        ::close(fd);
        return fail(NotConnected, "cannot reach " + m_serviceName + ": " + std::strerror(e));
    }
    auto peer = PeerCredentials::ofSocket(fd);
    std::string why;
    if (!peer || !m_requirement.accepts(*peer, &why)) {
        ::close(fd);
        connectionLog().error("Refusing the peer of %@: %@", m_serviceName,
                              peer ? why : std::string("no credentials"));
        return fail(PeerRefused, "peer of " + m_serviceName + " refused: " + (peer ? why : "no credentials"));
    }
    std::lock_guard lock(m_mutex);
    m_fd = fd;
    m_peer = peer;
}

void Connection::readAvailable()
{
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_fd;
    }
    uint8_t buffer[65536];
    // A few reads per wake-up, and a few quick frames handled, so that one busy peer cannot keep the loop from
    // the others (what it sends beyond goes to its queue, which pauses reading when full).
    size_t handleHere = kMaxQueuedFrames;
    for (int round = 0; round < 4 && !m_invalid; ++round) {
        {
            std::lock_guard lock(m_readMutex);
            if (m_readingPaused)
                return;
        }
        ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0)
            return fail(Closed, "connection closed");
        bool paused;
        {
            std::unique_lock lock(m_readMutex);
            m_reader.append(buffer, static_cast<size_t>(n));
            deliverFrames(lock, &handleHere);
            paused = m_readingPaused;
        }
        if (paused) {
            updateInterest();
            return;
        }
        // A short read took all there was: the loop reports the socket again when more comes, so asking
        // once more now would only cost a call that finds nothing.
        if (static_cast<size_t>(n) < sizeof buffer)
            return;
    }
}

void Connection::deliverFrames(std::unique_lock<std::mutex>& readLock, size_t* handleHere)
{
    while (!m_readingPaused && !m_invalidatedHere) {
        core::Value value;
        core::ErrorPtr error;
        auto status = m_pieces.next(m_reader, value, &error);
        if (status == FramePieces::Status::NeedMore)
            return;
        if (status == FramePieces::Status::Failed) {
            auto self = shared_from_this();
            std::string why = error->localizedDescription();
            // Not under the read lock: failing takes the connection's other locks.
            core::DispatchQueue::global()->async([self, why] { self->fail(Malformed, why); });
            m_readingPaused = true;
            m_streamFailed = true;
            return;
        }
        Received received;
        received.message = Message::fromValue(value, &error);
        if (!received.message)
            received.malformed = error->localizedDescription();
        // Nothing of this connection is queued, so nothing else takes frames from the reader meanwhile (only
        // the queue's handlers do, when they resume reading), and the next frame waits until this one is done.
        // A thread that waits for an answer runs only quick responses (SocketLoop::waitForAnswer).
        const bool here = !SocketLoop::servesAnswersOnly() || !received.message ||
                          received.message->kind == Message::Kind::Reply;
        if (handleHere && *handleHere > 0 && m_queuedFrames == 0 && here && isQuick(received)) {
            --*handleHere;
            readLock.unlock();   // the handler may send on this connection, which takes the lock
            handleFrame(received);
            readLock.lock();
            continue;
        }
        auto self = shared_from_this();
        m_queue->async([self, received = std::move(received)] {
            self->handleFrame(received);
            self->frameHandled();
        });
        if (++m_queuedFrames >= kMaxQueuedFrames)
            m_readingPaused = true;
    }
}

bool Connection::isQuick(const Received& received) const
{
    if (!received.message)
        return true;   // failing the connection is quick
    std::lock_guard lock(m_mutex);
    if (received.message->kind == Message::Kind::Call)
        return m_quickOperations && (*m_quickOperations)(received.message->operation);
    auto it = m_pending.find(received.message->serial);
    return it != m_pending.end() && it->second.quick;
}

void Connection::frameHandled()
{
    bool resumed = false;
    {
        std::unique_lock lock(m_readMutex);
        --m_queuedFrames;
        if (m_readingPaused && m_queuedFrames <= kMaxQueuedFrames / 2 && !m_streamFailed) {
            m_readingPaused = false;
            resumed = true;
            deliverFrames(lock, nullptr);   // whole frames may already wait in the reader
        }
    }
    if (resumed)
        updateInterest();
}

void Connection::flush()
{
    bool failed = false;
    {
        std::lock_guard lock(m_writeMutex);
        int fd;
        {
            std::lock_guard fdLock(m_mutex);
            fd = m_fd;
        }
        ssize_t n = writeWhatFits(fd, m_outgoing.data() + m_outgoingStart, m_outgoing.size() - m_outgoingStart);
        if (n < 0)
            failed = true;
        else
            m_outgoingStart += static_cast<size_t>(n);
        while (!m_messageEnds.empty() && m_messageEnds.front() <= m_outgoingStart)
            m_messageEnds.pop_front();
        if (m_outgoingStart == m_outgoing.size()) {
            m_outgoing.clear();
            m_outgoingStart = 0;
            m_messageEnds.clear();
        }
    }
    if (failed)
        return fail(WriteFailed, "cannot write to the peer");
    updateInterest();
}

void Connection::handleFrame(const Received& received)
{
    // Frames that arrived before the peer closed are still handled (the end comes after them on the queue);
    // after our own `invalidate` nothing more is.
    if (m_invalidatedHere)
        return;
    if (!received.message) {
        fail(Malformed, received.malformed);
        return;
    }
    const Message& message = *received.message;
    if (message.kind == Message::Kind::Call)
        return handleCall(message);
    Response response;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_pending.find(message.serial);
        if (it == m_pending.end())
            return;   // a reply nobody waits for (late, or made up by the peer) is dropped
        response = std::move(it->second.response);
        m_pending.erase(it);
    }
    response(message.arguments, nullptr);
}

void Connection::handleCall(const Message& message)
{
    ExportedHandler handler;
    {
        std::lock_guard lock(m_mutex);
        handler = m_exported;
    }
    Reply reply;
    if (message.wantsReply) {
        std::weak_ptr<Connection> weak = shared_from_this();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        uint64_t serial = message.serial;
        reply = [weak, answered, serial](core::Array arguments) {
            if (answered->exchange(true))
                return;
            if (auto self = weak.lock()) {
                Message m;
                m.kind = Message::Kind::Reply;
                m.serial = serial;
                m.arguments = std::move(arguments);
                self->send(m);
            }
        };
    }
    if (!handler) {
        connectionLog().error("No exported operation for \"%@\"", message.operation);
        return;
    }
    handler(message.operation, message.arguments, reply);
}

void Connection::call(const std::string& operation, core::Array arguments, Response response, Handling responseHandling)
{
    Message m;
    m.kind = Message::Kind::Call;
    m.operation = operation;
    m.arguments = std::move(arguments);
    m.wantsReply = static_cast<bool>(response);
    {
        std::lock_guard lock(m_mutex);
        if (m_invalid || m_fd < 0) {
            if (response)
                m_queue->async([response] { response(std::nullopt, makeError(NotConnected, "not connected")); });
            return;
        }
        m.serial = m_nextSerial++;
        if (response)
            m_pending.emplace(m.serial, Pending{std::move(response), responseHandling == Handling::Quick});
    }
    if (!send(m))
        fail(WriteFailed, "cannot send " + operation);
}

// Writes what the socket takes now and keeps the rest for the loop, in order, up to the bound.

bool Connection::send(const Message& message)
{
    std::vector<uint8_t> frame(FramePieces::kLengthRoom);
    message.appendWire(frame);
    m_pieces.frameInPlace(frame);
    if (frame.empty()) {
        connectionLog().error("Not sending %@ to %@: its message is over %@ bytes", message.operation, m_serviceName,
                              static_cast<uint64_t>(FramePieces::kMaxJoinedBytes));
        return false;
    }
    int fd;
    {
        std::lock_guard lock(m_mutex);
        fd = m_fd;
    }
    if (fd < 0 || m_invalid)
        return false;
    bool overflow = false, failed = false, waiting = false;
    {
        std::lock_guard lock(m_writeMutex);
        size_t done = 0;
        if (m_outgoingStart == m_outgoing.size()) {   // nothing waits before this frame
            ssize_t n = writeWhatFits(fd, frame.data(), frame.size());
            if (n < 0)
                failed = true;
            else
                done = static_cast<size_t>(n);
        }
        if (!failed && done < frame.size()) {
            // The message being written may be of any size we chose to send; what waits behind it is bounded.
            const size_t writing = m_messageEnds.empty() ? 0 : m_messageEnds.front() - m_outgoingStart;
            if (m_outgoing.size() - m_outgoingStart - writing > kMaxQueuedBytes) {
                overflow = true;
            } else {
                m_outgoing.insert(m_outgoing.end(), frame.begin() + static_cast<ptrdiff_t>(done), frame.end());
                m_messageEnds.push_back(m_outgoing.size());
                waiting = true;
            }
        }
    }
    if (overflow) {
        fail(Overflow, "the peer leaves more than " + std::to_string(kMaxQueuedBytes) + " bytes unread");
        return false;
    }
    if (failed)
        return false;
    if (waiting)
        updateInterest();
    return true;
}

void Connection::invalidate()
{
    m_invalidatedHere = true;
    fail(Closed, "invalidated");
}

void Connection::fail(int64_t code, const std::string& why)
{
    if (code != Closed)
        m_invalidatedHere = true;   // a refused peer or a bad frame: nothing more from it is handled
    if (m_invalid.exchange(true))
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_fd >= 0)
            ::shutdown(m_fd, SHUT_RDWR);   // the peer sees the end; the descriptor is closed with the object
    }
    {
        std::lock_guard lock(m_interestMutex);
        if (m_loop)
            m_loop->watch(m_token, 0);   // nothing more is read or written
    }
    if (code != Closed)
        connectionLog().error("Connection %@ invalidated: %@", m_serviceName, why);
    auto error = makeError(code, why);
    auto self = shared_from_this();
    m_queue->async([self, error] { self->finish(error); });
}

void Connection::finish(core::ErrorPtr error)
{
    std::map<uint64_t, Pending> pending;
    std::function<void(core::ErrorPtr)> invalidation;
    std::shared_ptr<Connection> keptOpen;   // let go once this call returns
    {
        std::lock_guard lock(m_mutex);
        pending.swap(m_pending);
        invalidation = std::move(m_invalidation);
        m_exported = nullptr;   // breaks cycles through handlers that hold their owner
        keptOpen = std::move(m_keptOpen);
    }
    for (auto& [serial, p] : pending)
        p.response(std::nullopt, error);
    if (invalidation)
        invalidation(error);
}

}
