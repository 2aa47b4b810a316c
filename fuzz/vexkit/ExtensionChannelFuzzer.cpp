// Bytes on the socket between a test extension and its host, read by the host's end of the channel: frames,
// messages sent in pieces and the joining of those pieces.
#include <Vexkit/VKChannel.h>
#include <cstdlib>
#include <sys/socket.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;   // stays within the socket's buffer, so one thread can write all of it first
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    int sndbuf = 256 * 1024;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(fds[0], data + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    VKChannel channel{core::FileDescriptor(fds[1])};
    for (;;) {
        core::Dictionary message;
        std::string type;
        core::ErrorPtr error;
        if (channel.receive(message, type, &error) != VKChannel::Status::Message)
            break;
        if (type == VKChannel::kPieceType)
            std::abort();   // pieces are the channel's own
    }
    return 0;
}
