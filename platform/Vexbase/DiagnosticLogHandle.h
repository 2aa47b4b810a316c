// platform/Vexbase/DiagnosticLogHandle.h
#pragma once
#include <Core/Log.h>

// Log categories of the suite: app 0 assets, 1 life cycle and launch, 4 localization, 5 alerts, 6 components,
// 7 daemon link; the test extensions 3.
enum DiagnosticLogCategory : int {
    DiagnosticLogCategoryAssets = 0,
    DiagnosticLogCategoryLifecycle = 1,
    DiagnosticLogCategoryTests = 3,
    DiagnosticLogCategoryLocalization = 4,
    DiagnosticLogCategoryAlerts = 5,
    DiagnosticLogCategoryComponents = 6,
    DiagnosticLogCategoryDaemonLink = 7,
};

// The log handle of a category, on the diagnostics subsystem ("com.tamber.Diagnostics").
core::Log DiagnosticLogHandleForCategory(int category);
