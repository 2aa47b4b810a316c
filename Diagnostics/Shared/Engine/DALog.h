// Diagnostics/Shared/Engine/DALog.h
#pragma once
#include <Vexbase/DiagnosticLogHandle.h>

// Log categories of the diagnostics engine, as the support library numbers them.
enum DALogCategory : int {
    DALogCategoryAssets = DiagnosticLogCategoryAssets,
    DALogCategoryLifecycle = DiagnosticLogCategoryLifecycle,
    DALogCategoryTests = DiagnosticLogCategoryTests,
    DALogCategoryLocalization = DiagnosticLogCategoryLocalization,
    DALogCategoryAlerts = DiagnosticLogCategoryAlerts,
    DALogCategoryComponents = DiagnosticLogCategoryComponents,
    DALogCategoryDaemonLink = DiagnosticLogCategoryDaemonLink,
};

inline core::Log DALogHandle(int category)
{
    return DiagnosticLogHandleForCategory(category);
}
