/*
 * Names the controller and inputs types for the extension's entry-point macro.
 */
#include <Testery/Diagnostic-3907/AccessoryPresenceController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(AccessoryPresenceController, AccessoryPresenceInputs)
