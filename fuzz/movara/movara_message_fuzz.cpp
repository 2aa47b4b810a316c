// Bytes from the other end of the migration service's connection: split into frames, read as messages and
// decoded as the service's requests, progress reports and visibility replies. A message that decodes must
// encode and decode again to the same arguments; a refusal always says why.
#include <Connection/FrameReader.h>
#include <Connection/Message.h>
#include <Services/MVMessage.h>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    ipc::FrameReader reader(1u << 20);
    reader.append(bytes, size);
    for (;;) {
        core::Value value;
        if (reader.next(value, nullptr) != ipc::FrameReader::Status::Frame)
            break;
        auto message = ipc::Message::fromValue(value, nullptr);
        if (!message)
            continue;
        core::ErrorPtr error;
        auto decoded = MVMessage::decode(message->operation, message->arguments, &error);
        if (!decoded) {
            if (!error)
                std::abort();
        } else {
            auto again = MVMessage::decode(decoded->operation(), decoded->arguments(), nullptr);
            if (!again || !(again->arguments() == decoded->arguments()))
                std::abort();
        }
        MVMessage::decodeVisibilityReply(message->arguments, nullptr);
    }
    return 0;
}
