/*
 * Builds the history check as an extension, pairing its controller with its inputs class.
 */
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryController.h>
#include <Vexkit/VKExtensionMain.h>
#include <Testery/Diagnostic-2386/UncleanShutdownHistoryInputs.h>

VK_EXTENSION_MAIN(UncleanShutdownHistoryController, UncleanShutdownHistoryInputs)
