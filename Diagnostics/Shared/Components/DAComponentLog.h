// Diagnostics/Shared/Components/DAComponentLog.h
#pragma once
#include <Diagnostics/Shared/Engine/DALog.h>

// The log handle of the component probes and the component manager.
inline core::Log DAComponentLog()
{
    return DALogHandle(DALogCategoryComponents);
}
