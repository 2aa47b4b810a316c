/*
 * Builds the Wi-Fi check as an extension that takes no parameters.
 */
#include <Testery/Diagnostic-2532/WiFiPresenceController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(WiFiPresenceController, VKNoInputs)
