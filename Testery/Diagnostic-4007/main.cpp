/*
 * Hands the gyroscope data controller to the extension's main macro with VKNoInputs.
 */
#include <Testery/Diagnostic-4007/GyroSensorDataController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(GyroSensorDataController, VKNoInputs)
