/*
 * Hands AmbientLightSensorDataController to the extension runtime as a check without inputs.
 */
#include <Testery/Diagnostic-4003/AmbientLightSensorDataController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(AmbientLightSensorDataController, VKNoInputs)
