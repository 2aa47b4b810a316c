// platform/Hardware/ReturnCode.h
#pragma once
#include <cstdint>

namespace hw {

// Status codes of the hardware substitutes: 0 is success, anything else a failure.
enum ReturnCode : int32_t {
    kReturnSuccess = 0,
    kReturnError = 0x2bc,
    kReturnNoMemory = 0x2bd,
    kReturnBadArgument = 0x2c2,
    kReturnNotReadable = 0x2c4,
    kReturnNotFound = 0x2f0,
    kReturnNotReady = 0x2d8,
    kReturnNoDevice = 0x2c0,
    kReturnUnsupported = 0x2c7,
    kReturnOverrun = 0x2e8,
    kReturnNotPermitted = 0x2e2,
    kReturnTimeout = 0x2d6,
};

}
