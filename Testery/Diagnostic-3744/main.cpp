/*
 * Makes TemperatureHistoryController the extension's entry point, run without inputs.
 */
#include <Testery/Diagnostic-3744/TemperatureHistoryController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(TemperatureHistoryController, VKNoInputs)
