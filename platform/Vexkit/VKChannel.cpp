#include <Vexkit/VKChannel.h>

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

bool VKChannel::sendValue(const core::Value& message)
{
    std::vector<uint8_t> bytes = ipc::FrameReader::encode(message);
    std::lock_guard lock(m_sendMutex);
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(m_fd.get(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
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
