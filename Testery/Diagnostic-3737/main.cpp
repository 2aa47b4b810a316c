/*
 * Makes the unsupported app check, which takes no inputs, a program.
 */
#include <Testery/Diagnostic-3737/UnsupportedAppController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(UnsupportedAppController, VKNoInputs)
