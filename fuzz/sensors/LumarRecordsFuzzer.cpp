// Bytes from the heart-rate sensor as the checks decode them: the first byte picks an input summary, a raw
// packet, another packet (its length from the second byte) or the critical-error feature report; the rest is
// the record. Whatever the length, a record is decoded within its bytes or refused.
#include <Testery/Common/OSDLumar.h>
#include <Testery/Common/OSDLumarData.h>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    std::span<const uint8_t> record(data + 2, size - 2);
    switch (data[0] % 4) {
    case 0:
        if (auto summary = OSDLumarData::initWithInputSummary(record)) {
            if (summary->summary().size() != OSDLumarData::kInputSummarySize || !summary->values()
                || summary->values()->size() != 8 || summary->rawvalues()->size() != 8)
                std::abort();
        }
        break;
    case 1:
        if (auto packet = OSDLumarData::initWithPacket(record, 401); packet && packet->summary().size() != 401)
            std::abort();
        break;
    case 2:
        if (auto packet = OSDLumarData::initWithPacket(record, data[1]); packet && packet->summary().size() != data[1])
            std::abort();
        break;
    default:
        if (auto errors = OSDLumar::criticalErrorsFromReport(record); errors && errors->size() > 8)
            std::abort();
        break;
    }
    return 0;
}
