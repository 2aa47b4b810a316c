#include <Vexkit/VKChannel.h>

#include <Core/Wire.h>
#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

VKChannel::VKChannel(core::FileDescriptor fd) : m_fd(std::move(fd)) {}

bool VKChannel::send(std::string_view type, core::Dictionary fields)
{
    core::MutableDictionary message(fields);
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
        done += static_cast<size_t>(n);
    }
    return true;
}

bool VKChannel::sendFrame(const std::vector<uint8_t>& wire)
{
    const uint32_t n = static_cast<uint32_t>(wire.size());
    const uint8_t length[4] = {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16),
                               static_cast<uint8_t>(n >> 8), static_cast<uint8_t>(n)};
    return sendBytes(length, sizeof length) && sendBytes(wire.data(), wire.size());
}

bool VKChannel::sendValue(const core::Value& message)
{
    std::vector<uint8_t> wire = core::Wire::encode(message);
    std::lock_guard lock(m_sendMutex);
    if (wire.size() <= kMaxMessageBytes)
        return sendFrame(wire);
    if (wire.size() > kMaxAssembledBytes)
        return false;
    for (size_t at = 0; at < wire.size(); at += kPieceBytes) {
        size_t size = std::min(kPieceBytes, wire.size() - at);
        core::Dictionary piece{{"type", kPieceType},
                               {"bytes", core::Data(wire.data() + at, size)},
                               {"last", at + size == wire.size()}};
        if (!sendFrame(core::Wire::encode(piece)))
            return false;
    }
    return true;
}

VKChannel::Status VKChannel::takePiece(const core::Dictionary& piece, core::Value& message, bool& complete,
                                       core::ErrorPtr* error)
{
    auto failed = [&](const char* why) {
        m_assembling.clear();
        if (error)
            *error = core::Error::create("VKChannel", 2, why);
        return Status::Failed;
    };
    const core::Value* bytes = piece.find("bytes");
    const core::Value* last = piece.find("last");
    if (!bytes || !bytes->ifData() || !last || !last->isBoolean())
        return failed("a malformed message piece");
    const core::Data& data = *bytes->ifData();
    if (data.size() > kMaxMessageBytes || m_assembling.size() + data.size() > kMaxAssembledBytes)
        return failed("a message in pieces larger than the channel takes");
    m_assembling.insert(m_assembling.end(), data.bytes(), data.bytes() + data.size());
    complete = last->boolValue();
    if (!complete)
        return Status::Message;
    core::ErrorPtr decodeError;
    message = core::Wire::decode(m_assembling, &decodeError, core::DecodeLimits{.maxBytes = kMaxAssembledBytes});
    std::vector<uint8_t>().swap(m_assembling);
    if (decodeError) {
        if (error)
            *error = decodeError;
        return Status::Failed;
    }
    return Status::Message;
}

VKChannel::Status VKChannel::receive(core::Dictionary& message, std::string& type, core::ErrorPtr* error)
{
    uint8_t buffer[64 * 1024];
    for (;;) {
        core::Value value;
        switch (m_reader.next(value, error)) {
        case ipc::FrameReader::Status::Failed: return Status::Failed;
        case ipc::FrameReader::Status::Frame: {
            const core::Dictionary* d = value.ifDictionary();
            const core::Value* t = d ? d->find("type") : nullptr;
            if (t && t->isString() && *t->ifString() == kPieceType) {
                bool complete = false;
                const core::Dictionary piece = *d;   // value is replaced by the joined message
                if (takePiece(piece, value, complete, error) == Status::Failed)
                    return Status::Failed;
                if (!complete)
                    continue;
                d = value.ifDictionary();
                t = d ? d->find("type") : nullptr;
                if (t && t->isString() && *t->ifString() == kPieceType)
                    t = nullptr;   // pieces are never inside pieces
            } else if (!m_assembling.empty()) {
                m_assembling.clear();
                if (error)
                    *error = core::Error::create("VKChannel", 2, "a message between the pieces of another");
                return Status::Failed;
            }
            if (!t || !t->isString()) {
                if (error)
                    *error = core::Error::create("VKChannel", 1, "a message without a type");
                return Status::Failed;
            }
            message = *d;
            type = *t->ifString();
            return Status::Message;
        }
        case ipc::FrameReader::Status::NeedMore: break;
        }
        ssize_t n = ::recv(m_fd.get(), buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return Status::Closed;
        m_reader.append(buffer, static_cast<size_t>(n));
    }
}

void VKChannel::shutdown() { ::shutdown(m_fd.get(), SHUT_RDWR); }

// A stream socket of this family hands out the bytes queued before the shutdown, then the end of the stream.
void VKChannel::shutdownReading() { ::shutdown(m_fd.get(), SHUT_RD); }
