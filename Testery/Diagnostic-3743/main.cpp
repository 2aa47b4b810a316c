/*
 * Makes BatteryUsageAnalysisController the extension's entry point, run without inputs.
 */
#include <Testery/Diagnostic-3743/BatteryUsageAnalysisController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(BatteryUsageAnalysisController, VKNoInputs)
