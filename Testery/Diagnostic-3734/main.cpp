/*
 * Makes the crash history check, with its own inputs class, a program.
 */
#include <Testery/Diagnostic-3734/AppCrashHistoryController.h>
#include <Vexkit/VKExtensionMain.h>
#include <Testery/Diagnostic-3734/AppCrashHistoryInputs.h>

VK_EXTENSION_MAIN(AppCrashHistoryController, AppCrashHistoryInputs)
