/*
 * Hands the accelerometer data controller to the extension's main macro with VKNoInputs.
 */
#include <Testery/Diagnostic-4005/AccelerometerSensorDataController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(AccelerometerSensorDataController, VKNoInputs)
