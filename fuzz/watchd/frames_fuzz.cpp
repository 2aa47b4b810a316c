// What a client of watchd sends: any bytes, cut into frames, each frame's message handed to the server's hub
// as a client's operation. Nothing may crash; a bad frame only ends that client's stream.
#include <Connection/FrameReader.h>
#include <Connection/Message.h>
#include <System/SystemHub.h>

#include <cstdint>
#include <memory>

namespace {

// Answers every question at once (a button offer declined), takes every push.
struct Client : sys::HubClient {
    void push(const std::string&, core::Array) override {}
    void ask(const std::string&, core::Array, std::function<void(std::optional<core::Array>)> answer) override
    {
        answer(core::Array{false});
    }
};

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto hub = sys::SystemHub::create();
    hub->setButtonsThroughChain(true);
    auto a = hub->addClient(std::make_shared<Client>(), {1, 501, "a"});
    auto b = hub->addClient(std::make_shared<Client>(), {2, 501, "b"});
    // The second client has a window, a listener and a registration, so that deliveries have somewhere to go.
    hub->handle(b, "window.visible", {1}, {});
    hub->handle(b, "buttons.add", {1, 200}, {});
    hub->handle(b, "notify.register", {1, "n"}, {});
    ipc::FrameReader reader(1u << 20);
    reader.append(data, size);
    for (int frames = 0; frames < 64; ++frames) {
        core::Value value;
        core::ErrorPtr error;
        if (reader.next(value, &error) != ipc::FrameReader::Status::Frame)
            break;
        auto message = ipc::Message::fromValue(value, &error);
        if (!message)
            break;
        if (message->kind == ipc::Message::Kind::Call)
            hub->handle(a, message->operation, message->arguments, [](core::Array) {});
    }
    hub->removeClient(a);
    return 0;
}
