/*
 * Passes the controller and inputs classes to the extension's entry macro.
 */
#include <Testery/Diagnostic-4282/SystemStabilityController.h>
#include <Vexkit/VKExtensionMain.h>
#include <Testery/Diagnostic-4282/SystemStabilityInputs.h>

VK_EXTENSION_MAIN(SystemStabilityController, SystemStabilityInputs)
