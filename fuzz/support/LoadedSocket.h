// fuzz/support/LoadedSocket.h
#pragma once
// For the fuzzers of a channel's reading end: a stream socket whose far end sent `bytes` and then closed, so a
// reader gets exactly those bytes and then the end of the stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace fuzzsupport {

inline constexpr size_t kMaxLoadedBytes = 64 * 1024;   // within the socket's buffer: one thread writes it all first

// The reading end (the caller owns it), or absent for input over kMaxLoadedBytes or without a socket.
inline std::optional<int> loadedSocket(const uint8_t* bytes, size_t size)
{
    if (size > kMaxLoadedBytes)
        return std::nullopt;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return std::nullopt;
    int sndbuf = 256 * 1024;
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &sndbuf, sizeof sndbuf);
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::send(fds[0], bytes + done, size - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fds[0]);
    return fds[1];
}

}
