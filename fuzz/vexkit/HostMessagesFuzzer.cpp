// Bytes on the socket from the host to a test extension, read by the extension's end of the channel as the
// runtime reads them: each message for what it tells the test, the inputs split for the validators, assets
// handed to the responder.
#include <Vexkit/VKChannel.h>
#include <Vexkit/VKHostMessage.h>
#include <Vexkit/VKRemoteResponder.h>
#include <cstdlib>
#include <fuzz/support/LoadedSocket.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto fd = fuzzsupport::loadedSocket(data, size);
    if (!fd)
        return 0;
    auto channel = std::make_shared<VKChannel>(core::FileDescriptor(*fd));
    auto responder = std::make_shared<VKRemoteResponder>(channel);
    for (;;) {
        core::Dictionary message;
        std::string type;
        core::ErrorPtr error;
        auto status = channel->receive(message, type, &error);
        if (status == VKChannel::Status::Failed && !error)
            std::abort();   // a failure always says why
        if (status != VKChannel::Status::Message)
            break;
        VKHostMessage told = VKHostMessage::read(type, message);
        switch (told.kind) {
        case VKHostMessage::Kind::Begin: {
            // A section present is either taken whole or makes the inputs invalid.
            auto sections = VKHostMessage::sections(told.inputs);
            const core::Value* predicates = told.inputs.find("predicates");
            if (sections.valid && predicates && core::Value(sections.predicates) != *predicates)
                std::abort();
            break;
        }
        case VKHostMessage::Kind::Asset: responder->assetArrived(told.assetId, told.assetData); break;
        case VKHostMessage::Kind::Cancel:
        case VKHostMessage::Kind::Heartbeat:
        case VKHostMessage::Kind::Ignored: break;
        }
    }
    responder->hostGone();
    return 0;
}
