// Bytes a test extension sends its host: frames, messages and the result they carry.
#include <Connection/FrameReader.h>
#include <Vexkit/VKResult.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ipc::FrameReader reader(1u << 20);
    reader.append(data, size);
    for (;;) {
        core::Value value;
        core::ErrorPtr error;
        if (reader.next(value, &error) != ipc::FrameReader::Status::Frame)
            break;
        (void)VKResult::decode(value);
        if (auto* d = value.ifDictionary()) {
            if (auto* result = d->find("result"))
                (void)VKResult::decode(*result);
        }
    }
    return 0;
}
