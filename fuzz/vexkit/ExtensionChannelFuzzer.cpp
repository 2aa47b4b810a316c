// Bytes on the socket between a test extension and its host, read by the host's end of the channel: frames,
// messages sent in pieces and the joining of those pieces.
#include <Vexkit/VKChannel.h>
#include <cstdlib>
#include <fuzz/support/LoadedSocket.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto fd = fuzzsupport::loadedSocket(data, size);
    if (!fd)
        return 0;
    VKChannel channel{core::FileDescriptor(*fd)};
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
