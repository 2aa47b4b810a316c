// Diagnostics/Shared/DAComponentLog.h
#pragma once
#include <Diagnostics/Shared/DALog.h>

// The log handle of the component probes and the component manager.
inline core::Log DAComponentLog()
{
    return DALogHandle(DALogCategoryComponents);
}
