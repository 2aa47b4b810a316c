// Packets come from the sensor's driver as bytes and a length: every initializer must give a record or none,
// and a record's fields, channel arrays and description must be safe to read whatever the bytes.
#include <Testery/Common/OSDKiroAlgsData.h>
#include <Testery/Common/OSDKiroDebugData.h>
#include <Testery/Common/OSDKiroImageData.h>

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte splits the rest into a packet and a header.
    size_t split = std::min<size_t>(data[0], size - 1);
    std::span<const uint8_t> rest(data + 1, size - 1);
    auto header = rest.subspan(0, split);
    auto packet = rest.subspan(split);
    for (auto record : {OSDKiroImageData::initWithOndriImagePkt(packet, header),
                        OSDKiroImageData::initWithQuellImagePkt(packet)}) {
        if (record) {
            record->darkChannels();
            record->lightChannels();
            record->description();
        }
    }
    for (auto record : {OSDKiroAlgsData::initWithOndriAlgPkt(packet, header), OSDKiroAlgsData::initWithQuellAlgPkt(packet)})
        if (record)
            (void)record->countDelta();
    for (auto record : {OSDKiroDebugData::initWithOndriDebugPkt(packet, header),
                        OSDKiroDebugData::initWithQuellDebugPkt(packet)})
        if (record)
            (void)record->ePhaseValues().size();
    return 0;
}
