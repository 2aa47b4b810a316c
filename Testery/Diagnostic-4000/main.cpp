/*
 * Builds the extension's entry point from the heart-rate check, with VKNoInputs.
 */
#include <Testery/Diagnostic-4000/HeartRateSensorDataController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(HeartRateSensorDataController, VKNoInputs)
