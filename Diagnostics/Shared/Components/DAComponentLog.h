// Diagnostics/Shared/Components/DAComponentLog.h
#pragma once
#include <Vexbase/DiagnosticLogHandle.h>

// The log handle of the component probes and the component manager.
inline core::Log DAComponentLog()
{
    return DiagnosticLogHandleForCategory(DiagnosticLogCategoryComponents);
}
