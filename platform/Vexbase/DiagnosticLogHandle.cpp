/*
 * Binds a category number, passed on as given, to the diagnostics subsystem.
 */
#include <Vexbase/DiagnosticLogHandle.h>

core::Log DiagnosticLogHandleForCategory(int category) { return core::Log(category, "com.tamber.Diagnostics"); }
