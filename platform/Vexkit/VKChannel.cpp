/*
 * Sends and receives typed messages over a stream socket. The sending calls all end in sendWire,
 * which holds m_sendMutex while m_pieces splits the message into frames and sendBytes writes them.
 * Both receiving calls go through `next`, which feeds socket bytes to m_reader and lets m_pieces
 * take whole messages out of it. That receiving state is not locked, hence the single reader
 * thread.
 */
#include <Vexkit/VKChannel.h>

#include <Core/Wire.h>
#include <Core/WireWriter.h>
#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

VKChannel::VKChannel(core::FileDescriptor fd) : m_fd(std::move(fd)) {}

bool VKChannel::send(std::string_view type, core::Dictionary fields)
{
    core::MutableDictionary message(fields);
    // Set last, so `type` wins over a "type" entry already in the fields.
    message.set("type", std::string(type));
    return sendValue(message.build());
}

bool VKChannel::sendBytes(const uint8_t* bytes, size_t size)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(m_fd.get(), bytes + done, size - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // A stream socket may take only part of the bytes; the loop goes on from there.
        done += static_cast<size_t>(n);
    }
    return true;
}

bool VKChannel::sendValue(const core::Value& message) { return sendWire(core::WireBytes::of(message)); }

bool VKChannel::send(std::string_view type, std::string_view key, const core::WireBytes& wire)
{
    // The head announces two entries, so exactly two keys with one value each must follow, and
    // `wire` must encode a single value.
    core::WireWriter message;
    message.dictionaryHead(2);
    message.key(key);
    message.append(wire);
    message.key("type");
    message.string(type);
    return sendWire(message.finish());
}

bool VKChannel::sendWire(const core::WireBytes& message)
{
    // Pieces of one message go out one after the other, nothing between them.
    std::lock_guard lock(m_sendMutex);
    // sendBytes runs with the lock held and must not take it again: std::mutex is not recursive.
    return m_pieces.sendFrames(message, [this](const uint8_t* bytes, size_t size) { return sendBytes(bytes, size); });
}

VKChannel::Status VKChannel::receive(core::Dictionary& message, std::string& type, core::ErrorPtr* error,
                                     int interruptedBy)
{
    return next(message, type, error, interruptedBy, true);
}

VKChannel::Status VKChannel::receiveReady(core::Dictionary& message, std::string& type, core::ErrorPtr* error)
{
    return next(message, type, error, -1, false);
}

VKChannel::Status VKChannel::next(core::Dictionary& message, std::string& type, core::ErrorPtr* error,
                                  int interruptedBy, bool block)
{
    uint8_t buffer[64 * 1024];
    for (;;) {
        core::Value value;
        // What is already buffered comes before the socket: one recv can bring several frames, and
        // poll would not report those.
        auto status = m_pieces.next(m_reader, value, error);
        if (status == ipc::FramePieces::Status::Failed)
            return Status::Failed;
        if (status == ipc::FramePieces::Status::Joined) {
            const core::Dictionary* d = value.ifDictionary();
            const core::Value* t = d ? d->find("type") : nullptr;
            if (!t || !t->isString()) {
                if (error)
                    *error = core::Error::create("VKChannel", 1, "a message without a type");
                return Status::Failed;
            }
            message = *d;
            type = *t->ifString();
            return Status::Message;
        }
        if (interruptedBy >= 0) {
            // Both at once, without a time limit; the socket first, so that nothing it holds is passed over.
            pollfd sources[2] = {{m_fd.get(), POLLIN, 0}, {interruptedBy, POLLIN, 0}};
            int ready = ::poll(sources, 2, -1);
            if (ready < 0 && errno == EINTR)
                continue;
            // A hang-up also sets the socket's revents, so it goes on to recv and ends as Closed,
            // not Interrupted.
            if (ready > 0 && sources[0].revents == 0 && sources[1].revents != 0)
                return Status::Interrupted;
        }
        // MSG_DONTWAIT holds for this call alone; the descriptor stays blocking for the senders.
        ssize_t n = ::recv(m_fd.get(), buffer, sizeof buffer, block ? 0 : MSG_DONTWAIT);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && !block && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Status::Pending;
        if (n <= 0)
            return Status::Closed;
        m_reader.append(buffer, static_cast<size_t>(n));
    }
}

// Takes no lock, so it can also end a send that is blocked on a full socket while holding
// m_sendMutex.
void VKChannel::shutdown() { ::shutdown(m_fd.get(), SHUT_RDWR); }

// A stream socket of this family hands out the bytes queued before the shutdown, then the end of the stream.
void VKChannel::shutdownReading() { ::shutdown(m_fd.get(), SHUT_RD); }
