// Bytes from the other end of the daemon link: split into frames, read as messages, and every data object
// read as a state record. A record that decodes must archive and decode again to the same record.
#include <Connection/FrameReader.h>
#include <Connection/Message.h>
#include <Diagnostics/Shared/Engine/DADeviceState.h>
#include <cstdint>
#include <cstdlib>

namespace {

void checkRecord(const core::Value& data)
{
    core::ErrorPtr error;
    auto state = DADeviceState::unarchive(data, &error);
    if (!state) {
        if (!error)
            std::abort();   // a refusal always says why
        return;
    }
    auto again = DADeviceState::unarchive(state->archive(), &error);
    if (!again || again->description() != state->description())
        std::abort();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    // The first byte picks the split of the stream, so that frames cut at any point are tried.
    const size_t chunk = size ? (bytes[0] % 16) + 1 : 1;
    ipc::FrameReader reader(1u << 20);
    for (size_t at = size ? 1 : 0; at < size; at += chunk) {
        reader.append(bytes + at, std::min(chunk, size - at));
        for (;;) {
            core::Value value;
            auto status = reader.next(value, nullptr);
            if (status != ipc::FrameReader::Status::Frame)
                break;
            checkRecord(value);
            auto message = ipc::Message::fromValue(value, nullptr);
            if (!message)
                continue;
            for (const auto& argument : message->arguments)
                checkRecord(argument);
        }
    }
    return 0;
}
