/*
 * Makes the scan controller the extension's entry point, with VKNoInputs as inputs.
 */
#include <Testery/Diagnostic-4008/BluetoothScanController.h>
#include <Vexkit/VKExtensionMain.h>

VK_EXTENSION_MAIN(BluetoothScanController, VKNoInputs)
