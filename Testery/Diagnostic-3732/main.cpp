/*
 * Makes the usage profile check, which takes no inputs, a program.
 */
#include <Testery/Diagnostic-3732/UsageProfileController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(UsageProfileController, VKNoInputs)
