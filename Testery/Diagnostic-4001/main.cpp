/*
 * Hands RotackDataController to the extension runtime as a check that takes no inputs.
 */
#include <Testery/Diagnostic-4001/RotackDataController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(RotackDataController, VKNoInputs)
